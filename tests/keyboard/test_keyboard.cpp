// The program without a mouse. Every working form focuses its first field when shown, Tab walks
// the fields in the order of the design, Enter in a single-line control presses the default
// button and Esc the close button; and a person lends and takes back an item from the
// catalogue with nothing but keys. (The settings form, with its web page, is tested with the
// main window.)

#include "catalogue/BookFixture.h"
#include "lending/BookEditU.h"
#include "lending/LinU.h"
#include "lending/LioU.h"
#include "lending/LoutU.h"
#include "lending/UsrBookOverU.h"
#include "lending/UsrBookU.h"
#include "lending/UsrEditU.h"
#include "lending/UsrU.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;
using catalogue::Library;

namespace {

QString focusName() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return u"nothing"_s;
    // The date editor's inner line edit stands for the editor.
    while (focus->objectName().isEmpty() && focus->parentWidget())
        focus = focus->parentWidget();
    return focus->objectName();
}

bool focusIsOn(const QWidget* control) {
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

struct FormCase {
    std::function<std::unique_ptr<platform::Form>(Library&)> make;
    QStringList order;   // the fields by Name, in Tab order; the first is focused when shown
    QString enterIn;     // a single-line control in which Enter is pressed
    QString enterPrompt; // the message that the default button then shows, if any
};

template <class T> std::unique_ptr<platform::Form> plain(Library&) {
    return platform::createForm<T>(nullptr);
}

const std::vector<std::pair<const char*, FormCase>>& formCases() {
    static const std::vector<std::pair<const char*, FormCase>> cases = {
        {"catalogue",
         {plain<TfrmBook>,
          {u"McxTextEdit1"_s, u"McxTextEdit2"_s, u"McxTextEdit4"_s, u"cbUsr"_s, u"edtPy"_s,
           u"McxDateEdit1"_s, u"McxDateEdit2"_s, u"grdMain"_s},
          u"McxTextEdit2"_s,
          {}}},
        {"item editor",
         {[](Library&) -> std::unique_ptr<platform::Form> {
              auto form = platform::createForm<TfrmBookEdit>(nullptr);
              form->RecordKey = u"0"_s;
              return form;
          },
          {u"onm"_s, u"ono"_s, u"days"_s, u"py"_s, u"remark"_s, u"btnSave"_s, u"btnClose"_s},
          u"ono"_s,
          u"图书名称不能为空！"_s}},
        {"people",
         {plain<TfrmUsr>,
          {u"McxTextEdit2"_s, u"McxTextEdit4"_s, u"grdMain"_s},
          u"McxTextEdit4"_s,
          {}}},
        {"person editor",
         {[](Library&) -> std::unique_ptr<platform::Form> {
              auto form = platform::createForm<TfrmUsrEdit>(nullptr);
              form->RecordKey = u"0"_s;
              return form;
          },
          {u"usr"_s, u"py"_s},
          u"py"_s,
          u"姓名不能为空！"_s}},
        {"lend-out",
         {[](Library& lib) -> std::unique_ptr<platform::Form> {
              auto form = platform::createForm<TfrmLout>(nullptr);
              form->bookid->setValue(lib.honglou);
              form->LoanDays = 14;
              form->fromdt->setDate(lib.data.clock.today());
              form->RecordKey = u"0"_s;
              return form;
          },
          {u"usr"_s, u"edtPy"_s, u"fromdt"_s, u"todt"_s, u"rem1"_s},
          u"rem1"_s,
          {}}},
        {"return",
         {[](Library& lib) -> std::unique_ptr<platform::Form> {
              auto form = platform::createForm<TfrmLin>(nullptr);
              form->bookid->setValue(lib.sanguo);
              form->RecordKey = QString::number(lib.sanguoLending);
              return form;
          },
          {u"backdt"_s, u"rem2"_s},
          u"rem2"_s,
          {}}},
        {"item history",
         {plain<TfrmLio>,
          {u"McxDateEdit1"_s, u"McxDateEdit2"_s, u"McxDateEdit3"_s, u"McxDateEdit4"_s,
           u"grdMain"_s},
          u"McxDateEdit2"_s,
          {}}},
        {"person's records",
         {plain<TfrmUsrBook>,
          {u"McxDateEdit1"_s, u"McxDateEdit2"_s, u"McxDateEdit3"_s, u"McxDateEdit4"_s,
           u"cbBackdtNull"_s, u"grdMain"_s},
          u"McxDateEdit1"_s,
          {}}},
        {"overdue list",
         {plain<TfrmUsrBookOver>,
          {u"McxDateEdit1"_s, u"McxDateEdit2"_s, u"grdMain"_s},
          u"McxDateEdit2"_s,
          {}}},
    };
    return cases;
}

void showActive(QWidget& form) {
    // A QVERIFY here returns from this helper alone; the callers look at currentTestFailed.
    form.show();
    form.activateWindow();
    QVERIFY2(QTest::qWaitForWindowActive(&form), qPrintable(form.windowTitle()));
}

// When a dialog closes the window system hands the activation back to the window below; the
// offscreen platform leaves that to the test.
void backTo(QWidget& window) {
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The keys go where the focus is, as a person's keys do; with no focus they go nowhere, and
// the check that follows fails.
QWidget* keyTarget() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        qWarning("no control has the focus");
    return focus;
}

void press(Qt::Key key) {
    if (QWidget* target = keyTarget())
        QTest::keyClick(target, key);
}

void typeInto(const QString& text) {
    if (QWidget* target = keyTarget())
        QTest::keyClicks(target, text);
}

// Presses Tab until the focus is on the control; false after a lap of the form.
bool tabTo(const QWidget* control) {
    for (int step = 0; step < 40 && QApplication::focusWidget(); ++step) {
        if (focusIsOn(control))
            return true;
        press(Qt::Key_Tab);
    }
    return false;
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void everyForm_data();
    void everyForm();
    void lendAndReturnWithKeysOnly();

private:
    testsupport::TempFolder home_;
};

void TestKeyboard::init() {
    qputenv("HOME", home_.root().toUtf8());
    qputenv("XDG_CONFIG_HOME", home_.path(u".config"_s).toUtf8());
    qputenv("QUILLET_WEB_BASE", "http://127.0.0.1:9");
}

void TestKeyboard::everyForm_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(formCases().size()); ++i)
        QTest::newRow(formCases()[i].first) << i;
}

void TestKeyboard::everyForm() {
    QFETCH(int, index);
    const FormCase& c = formCases()[index].second;
    Library lib;

    // Shown: the first field has the focus, and Tab goes through the fields in order.
    auto form = c.make(lib);
    showActive(*form);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(lib.ui.errors().isEmpty(), qPrintable(lib.ui.errors().join(u"; "_s)));
    for (qsizetype i = 0; i < c.order.size(); ++i) {
        QVERIFY2(
            focusIsOn(form->findChild<QWidget*>(c.order[i])),
            qPrintable(u"step %1: expected %2, focus on %3"_s.arg(i).arg(c.order[i], focusName())));
        press(Qt::Key_Tab);
    }

    // Esc, wherever the focus is, closes the form without saving.
    form->findChild<QWidget*>(c.order.first())->setFocus();
    press(Qt::Key_Escape);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->result(), platform::CancelResult);
    form.reset();

    // Enter in a single-line control presses the default button, once.
    form = c.make(lib);
    showActive(*form);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(form->defaultButton());
    QSignalSpy pressed(form->defaultButton(), &QAbstractButton::clicked);
    if (!c.enterPrompt.isEmpty())
        lib.ui.expectInformation(c.enterPrompt);
    form->findChild<QWidget*>(c.enterIn)->setFocus();
    press(Qt::Key_Return);
    QCOMPARE(pressed.count(), 1);
    QVERIFY(lib.ui.verifyDone());
}

void TestKeyboard::lendAndReturnWithKeysOnly() {
    Library lib;
    const qint64 lendingsBefore = lib.data.count(u"bill_lend"_s);
    TfrmBook& book = lib.open();
    showActive(book);
    if (QTest::currentTestFailed())
        return;

    // Filter to the item by its number: typed into the focused first box, Enter refreshes.
    QVERIFY(focusIsOn(book.McxTextEdit1));
    typeInto(u"A101"_s);
    press(Qt::Key_Return);
    QCOMPARE(book.ADOQueryMain.recordCount(), 1);
    QCOMPARE(book.ADOQueryMain.fieldByName(u"onm"_s).asString(), u"红楼梦"_s);

    // Lend it: Tab to "借出", Space presses it.
    lib.ui.expectModalOf<TfrmLout>([&](TfrmLout& lend) {
        QVERIFY(focusIsOn(lend.usr));
        QCOMPARE(lend.usr->text(), u"李四"_s); // the first in name order (pinyin)
        // The quick filter narrows the list to 王五 and chooses him.
        press(Qt::Key_Tab);
        QVERIFY(focusIsOn(lend.edtPy));
        typeInto(u"wangwu"_s);
        QCOMPARE(lend.usr->text(), u"王五"_s);
        QVERIFY(tabTo(lend.rem1));
        typeInto(u"keys only"_s);
        press(Qt::Key_Return);
        QCOMPARE(lend.result(), framework::SavedResult);
    });
    QVERIFY(tabTo(book.btnLout));
    press(Qt::Key_Space);
    backTo(book);
    QCOMPARE(book.ADOQueryMain.fieldByName(u"usr"_s).asString(), u"王五"_s);

    // Take it back: Tab on to "归还"; the return date is today, Enter saves.
    lib.ui.expectModalOf<TfrmLin>([&](TfrmLin& back) {
        QVERIFY(focusIsOn(back.backdt));
        QCOMPARE(back.backdt->date(), lib.data.clock.today());
        press(Qt::Key_Return);
        QCOMPARE(back.result(), framework::SavedResult);
    });
    QVERIFY(tabTo(book.btnLin));
    press(Qt::Key_Space);
    backTo(book);
    QCOMPARE(book.ADOQueryMain.fieldByName(u"usr"_s).asString(), QString());

    press(Qt::Key_Escape);
    QVERIFY(!book.isVisible());
    QCOMPARE(book.result(), platform::CancelResult);
    QVERIFY(lib.ui.verifyDone());

    QCOMPARE(lib.data.count(u"bill_lend"_s), lendingsBefore + 1);
    const qint64 lending = lib.data.lastLending();
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lending, u"usr"_s), u"王五"_s);
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lending, u"rem1"_s), u"keys only"_s);
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lending, u"backdt"_s), u"2024-03-01 00:00:00"_s);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
