// The main window: the settings row in the title, the settings form, the desktop shortcut and
// our own home page when the maker's page cannot be loaded.
#include "AppFixture.h"
#include "app/MainU.h"
#include "app/SetU.h"
#include "framework/BaseToolU.h"
#include "lending/ScanU.h"
#include "platform/gui/Ui.h"
#include "platform/os/WebEngineSetup.h"
#include "platform/os/WebPage.h"
#include "support/ScriptedUi.h"

#include <QBoxLayout>
#include <QFile>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

// Tests the main window TfrmMain and the settings form TfrmSet against a database prepared by
// AppFixture. setParams and storedParam write and read the settings row with oid 1 over the main
// connection, so a test can arrange the row before a form is created and check afterwards what a
// save wrote. Modal forms are driven through ScriptedUi.expectModalOf, whose callback acts inside
// the dialog before the click or execModal returns. A close while btnLink is enabled writes a
// desktop shortcut, so tests that do not check the shortcut disable that button first.
void setParams(testsupport::AppFixture& app, const QString& company, const QString& kind,
               const QString& qq) {
    platform::Query query(&app.dm.ADOConnectionMain);
    query.setSql(u"select * from param where oid = 1"_s);
    query.open();
    // The existing row is edited in place, and post writes all three columns in one step.
    query.edit();
    query.fieldByName(u"company"_s).setAsString(company);
    query.fieldByName(u"book"_s).setAsString(kind);
    query.fieldByName(u"qq"_s).setAsString(qq);
    query.post();
}

// Reads the column fresh from the database, so it shows what was saved, not what a form still
// holds.
QString storedParam(testsupport::AppFixture& app, const QString& column) {
    platform::Query query(&app.dm.ADOConnectionMain);
    query.setSql(u"select * from param where oid = 1"_s);
    query.open();
    return query.fieldByName(column).asString();
}

} // namespace

// Each slot builds its own AppFixture and window, so no slot depends on another.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void loadParamsNamesTheApplication_data();
    void loadParamsNamesTheApplication();
    void savedSettingsApplyAtOnce();
    void closingSettingsWithoutSavingChangesNothing();
    void settingsByKeyboard();
    void bothRequiredBoxesEmptyReportsTheCompanyFirst();
    void qqLocksOnceStored_data();
    void qqLocksOnceStored();
    void shortcutIsWrittenOncePerRun();
    void shortcutIsWrittenAtCloseWhenNotPressed();
    void unwritableDesktopStillLetsTheWindowClose();
    void homePageShowsTheFiguresWhenThePageFails();
    void scanDeskIsTheSixthButton();
};

// The application title is the item kind followed by Quillet, and the caption adds " - " and the
// company. With no settings row, both kind and company are empty, which gives "Quillet" and
// "Quillet - ".
void TestMainWindow::loadParamsNamesTheApplication_data() {
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::newRow("tools") << true << u"工具"_s << u"工具Quillet"_s << u"工具Quillet - 某公司"_s;
    QTest::newRow("books") << true << u"图书"_s << u"图书Quillet"_s << u"图书Quillet - 某公司"_s;
    QTest::newRow("no settings row") << false << QString() << u"Quillet"_s << u"Quillet - "_s;
}

void TestMainWindow::loadParamsNamesTheApplication() {
    QFETCH(bool, hasRow);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, caption);
    testsupport::AppFixture app;
    if (hasRow)
        setParams(app, u"某公司"_s, kind, u"10001"_s);
    else
        app.exec(u"delete from param where oid = 1"_s);
    testsupport::ScriptedUi ui;

    // Creating the form reads the settings, so the title, caption and button text are all set
    // before the window is shown.
    auto main = platform::createForm<TfrmMain>(nullptr);
    QCOMPARE(platform::applicationTitle(), title);
    QCOMPARE(main->windowTitle(), caption);
    QCOMPARE(main->btnBook->text(), kind);
    QCOMPARE(app.dm.ItemKind, kind);
    // With no row, the value reads back as an empty QString.
    QCOMPARE(app.dm.QqNumber, hasRow ? u"10001"_s : QString());
    QVERIFY(ui.verifyDone());
    main->btnLink->setEnabled(false); // no shortcut from this test
}

void TestMainWindow::savedSettingsApplyAtOnce() {
    testsupport::AppFixture app;
    testsupport::ScriptedUi ui;
    auto main = platform::createForm<TfrmMain>(nullptr);
    // The callback runs while the settings form is modal. It sees RecordKey "1" and the stored
    // kind, types new values and saves.
    ui.expectModalOf<TfrmSet>([](TfrmSet& form) {
        QCOMPARE(form.windowTitle(), u"设置"_s);
        QCOMPARE(form.RecordKey, u"1"_s);
        QCOMPARE(form.book->text(), u"图书"_s);
        // A company containing & and # must come back unchanged, both in the caption and in the
        // database.
        form.company->setText(u"新华 & 书#店"_s);
        form.book->setText(u"工具"_s);
        form.QQ->setText(u"12345"_s);
        form.btnSave->Click();
    });
    main->btnSet->Click();
    QVERIFY(ui.verifyDone());
    // Title, caption and button change as soon as the dialog saves, without reopening the main
    // window.
    QCOMPARE(platform::applicationTitle(), u"工具Quillet"_s);
    QCOMPARE(main->windowTitle(), u"工具Quillet - 新华 & 书#店"_s);
    QCOMPARE(main->btnBook->text(), u"工具"_s);
    QCOMPARE(app.dm.QqNumber, u"12345"_s);
    QCOMPARE(storedParam(app, u"company"_s), u"新华 & 书#店"_s);
    main->btnLink->setEnabled(false);
}

void TestMainWindow::settingsByKeyboard() {
    testsupport::AppFixture app;
    testsupport::ScriptedUi ui;
    auto main = platform::createForm<TfrmMain>(nullptr);
    ui.expectModalOf<TfrmSet>([](TfrmSet& form) {
        // Opens on the company name; Tab walks company, kind, QQ; Enter in the last saves.
        const QList<QWidget*> order{form.company, form.book, form.QQ};
        // Each box must hold focus in turn. Typing 9 at the end of each one appends to its value,
        // so the company becomes 测试公司9, the kind 图书9, and the empty QQ value becomes 9.
        for (QWidget* box : order) {
            QCOMPARE(QApplication::focusWidget(), box);
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClicks(box, u"9"_s);
            QTest::keyClick(box, Qt::Key_Tab);
        }
        // The loop's last Tab moved focus away, so QQ is focused again before Enter.
        form.QQ->setFocus();
        QTest::keyClick(form.QQ, Qt::Key_Return);
        QCOMPARE(form.result(), framework::SavedResult);
    });
    main->btnSet->Click();
    QVERIFY(ui.verifyDone());
    QCOMPARE(storedParam(app, u"company"_s), u"测试公司9"_s);
    QCOMPARE(storedParam(app, u"qq"_s), u"9"_s);
    QCOMPARE(main->btnBook->text(), u"图书9"_s);
    main->btnLink->setEnabled(false);
}

void TestMainWindow::closingSettingsWithoutSavingChangesNothing() {
    testsupport::AppFixture app;
    testsupport::ScriptedUi ui;
    auto main = platform::createForm<TfrmMain>(nullptr);
    const QString caption = main->windowTitle();
    ui.expectModalOf<TfrmSet>([](TfrmSet& form) {
        form.book->setText(u"工具"_s);
        // Escape closes the form with result 2, and none of the edit is applied: caption, button
        // and stored kind stay as before.
        QTest::keyClick(form.book, Qt::Key_Escape);
        QCOMPARE(form.result(), 2);
    });
    main->btnSet->Click();
    QVERIFY(ui.verifyDone());
    QCOMPARE(main->windowTitle(), caption);
    QCOMPARE(main->btnBook->text(), u"图书"_s);
    QCOMPARE(storedParam(app, u"book"_s), u"图书"_s);
    main->btnLink->setEnabled(false);
}

void TestMainWindow::bothRequiredBoxesEmptyReportsTheCompanyFirst() {
    testsupport::AppFixture app;
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmSet>(nullptr);
    form->RecordKey = u"1"_s;
    ui.expectModalOf<TfrmSet>([&ui](TfrmSet& shown) {
        ui.expectInformation(u"公司名称不能为空！"_s);
        shown.activateWindow();
        shown.company->clear();
        shown.book->clear();
        shown.btnSave->Click();
        // Only the company message appears, even though both boxes are empty. Focus returns to the
        // company box and the form stays open.
        QCOMPARE(shown.focusWidget(), shown.company);
        QVERIFY(shown.isVisible());
    });
    QCOMPARE(platform::ui().execModal(*form), 2);
    QVERIFY(ui.verifyDone());
    // The stored company is still the fixture's value, since nothing was saved.
    QCOMPARE(storedParam(app, u"company"_s), u"测试公司"_s);
}

void TestMainWindow::qqLocksOnceStored_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("locked");
    // Any non-empty stored value, even one of blanks only, locks the box. Only an empty value
    // leaves it editable.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("number") << u"12345"_s << true;
    QTest::newRow("blanks only") << u"  "_s << true;
}

void TestMainWindow::qqLocksOnceStored() {
    QFETCH(QString, stored);
    QFETCH(bool, locked);
    testsupport::AppFixture app;
    setParams(app, u"公司"_s, u"图书"_s, stored);
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmSet>(nullptr);
    form->RecordKey = u"1"_s;
    ui.expectModalOf<TfrmSet>([&](TfrmSet& shown) {
        QCOMPARE(shown.QQ->text(), stored);
        // The read-only state and the button-face background always go together.
        QCOMPARE(shown.QQ->isReadOnly(), locked);
        QCOMPARE(shown.QQ->buttonFaceBackground(), locked);
        if (!locked)
            shown.QQ->setText(u"777"_s);
        shown.btnSave->Click();
    });
    QCOMPARE(platform::ui().execModal(*form), framework::SavedResult);
    QVERIFY(ui.verifyDone());
    // A locked number is written back unchanged; a typed one locks from the next opening on.
    QCOMPARE(storedParam(app, u"qq"_s), locked ? stored : u"777"_s);
}

// Pressing btnLink writes a .desktop file named after the application title and disables the
// button. The file is then deleted and the window closed, to show that the close does not write it
// a second time.
void TestMainWindow::shortcutIsWrittenOncePerRun() {
    testsupport::AppFixture app;
    testsupport::ScriptedUi ui;
    auto main = platform::createForm<TfrmMain>(nullptr);
    const QString file = app.desktop() + u"/图书Quillet.desktop"_s;
    main->btnLink->Click();
    QVERIFY(QFile::exists(file));
    QVERIFY(!main->btnLink->isEnabled());
    QVERIFY(QFile::remove(file));
    main->show();
    main->close();
    QVERIFY2(!QFile::exists(file), "written a second time at close");
    QVERIFY(ui.verifyDone());
}

void TestMainWindow::shortcutIsWrittenAtCloseWhenNotPressed() {
    testsupport::AppFixture app;
    // A kind containing "/" must not create a subfolder. The file name uses "_" in its place,
    // while the Name= line keeps the slash.
    setParams(app, u"公司"_s, u"图书/工具"_s, QString());
    testsupport::ScriptedUi ui;
    auto main = platform::createForm<TfrmMain>(nullptr);
    main->show();
    main->close();
    QVERIFY(!main->btnLink->isEnabled());
    QFile file(app.desktop() + u"/图书_工具Quillet.desktop"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.contains(u"Name=图书/工具Quillet\n"_s));
    // The shortcut is written without the showsql argument.
    QVERIFY(!text.contains(u"showsql"_s));
    QVERIFY(ui.verifyDone());
}

void TestMainWindow::unwritableDesktopStillLetsTheWindowClose() {
    testsupport::AppFixture app;
    // A regular file where the desktop folder should be made: nothing can be written there.
    QFile blocker(app.desktop());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    testsupport::ScriptedUi ui;
    auto main = platform::createForm<TfrmMain>(nullptr);
    main->show();
    // The close still hides the window and disables btnLink. The failure is reported only in the
    // status bar, and no dialog appears, since the ScriptedUi expects none.
    main->close();
    QVERIFY(!main->isVisible());
    QVERIFY(!main->btnLink->isEnabled());
    QVERIFY(main->StatusBar1->currentMessage().contains(u"无法创建桌面快捷方式"_s));
    QVERIFY(ui.verifyDone());
}

void TestMainWindow::homePageShowsTheFiguresWhenThePageFails() {
    testsupport::AppFixture app;
    // Three items in use, one of them lent and overdue, one disabled item; two people.
    app.exec(u"delete from base_book where 1=1"_s);
    platform::Query rows(&app.dm.ADOConnectionMain);
    rows.setSql(u"select * from base_book where oid = 0"_s);
    rows.open();
    const QDate today = QDate::currentDate();
    for (int i = 0; i < 4; ++i) {
        rows.append();
        rows.fieldByName(u"onm"_s).setAsString(u"书"_s + QString::number(i));
        if (i == 0) {
            rows.fieldByName(u"usr"_s).setAsString(u"张三"_s);
            rows.fieldByName(u"fromdt"_s).setAsDateTime(QDateTime(today.addDays(-20), {}));
        }
        if (i == 3)
            rows.fieldByName(u"status"_s).setAsInteger(2);
        rows.post();
    }
    const qint64 lentItem = rows.recordCount() > 0 ? 1 : 0;
    platform::Query lendings(&app.dm.ADOConnectionMain);
    lendings.setSql(u"select * from bill_lend where oid = 0"_s);
    lendings.open();
    lendings.append();
    lendings.fieldByName(u"bookid"_s).setAsInteger(lentItem);
    lendings.fieldByName(u"usr"_s).setAsString(u"张三"_s);
    lendings.fieldByName(u"fromdt"_s).setAsDateTime(QDateTime(today.addDays(-20), {}));
    // With fromdt 20 days back and todt 6 days back, this lending is the one counted in
    // overdueLendings.
    lendings.fieldByName(u"todt"_s).setAsDateTime(QDateTime(today.addDays(-6), {}));
    lendings.post();
    platform::Query people(&app.dm.ADOConnectionMain);
    people.setSql(u"select * from base_usr where oid = 0"_s);
    people.open();
    // Two people rows give people == 2.
    for (const QString& name : {u"张三"_s, u"李四"_s}) {
        people.append();
        people.fieldByName(u"usr"_s).setAsString(name);
        people.post();
    }

    const platform::HomeFigures figures = TfrmMain::ReadHomeFigures();
    QCOMPARE(figures.itemsInUse, 3);
    QCOMPARE(figures.itemsLentOut, 1);
    QCOMPARE(figures.overdueLendings, 1);
    QCOMPARE(figures.people, 2);

    testsupport::ScriptedUi ui;
    auto main = platform::createForm<TfrmMain>(nullptr);
    // The spy is created before show, so a pageReady emitted during loading is not missed. Its
    // first argument must be true.
    QSignalSpy ready(main->WebBrowser1, &platform::WebPage::pageReady);
    main->resize(1000, 700);
    main->show();
    // wait can return false when the signal arrived before waiting began, so a non-zero count is
    // accepted as well.
    QVERIFY(ready.wait(60000) || ready.count() > 0);
    QCOMPARE(ready.first().first().toBool(), true);
    QVERIFY(main->WebBrowser1->showingFallback());
    // triedUrl keeps the address of the page that failed, while the view shows the built-in
    // fallback.
    QCOMPARE(main->WebBrowser1->triedUrl().path(), u"/app/book/main/"_s);

    QString shown;
    // toPlainText answers asynchronously. qWaitFor spins the event loop until the callback has
    // filled shown.
    main->WebBrowser1->view()->page()->toPlainText([&](const QString& text) { shown = text; });
    QVERIFY(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 30000));
    for (const QString& expected : {u"图书Quillet"_s, u"测试公司"_s, u"在用图书"_s, u"127.0.0.1"_s})
        QVERIFY2(shown.contains(expected), qPrintable(expected));
    // The in-use count 3 must stand next to its label, either on the line before it or separated
    // by a space.
    QVERIFY(shown.contains(u"3\n在用图书"_s) || shown.contains(u"3 在用图书"_s));
    main->btnLink->setEnabled(false);
    main->close();
    QVERIFY(ui.verifyDone());
}

// Checks positions 0 to 5 in MPanel1's box layout, the scan button's text, accessible name and
// fixed size. It also checks that its dialog is the main window's child and opens with focus in
// edtScan.
void TestMainWindow::scanDeskIsTheSixthButton() {
    testsupport::AppFixture app;
    testsupport::ScriptedUi ui;
    auto main = platform::createForm<TfrmMain>(nullptr);
    main->btnLink->setEnabled(false);
    const QList<framework::TMcxButton*> buttons{main->btnBook, main->btnUsr,  main->btnOver,
                                                main->btnSet,  main->btnLink, main->btnScan};
    const auto* row = qobject_cast<QBoxLayout*>(main->MPanel1->layout());
    for (qsizetype i = 0; i < buttons.size(); ++i)
        QCOMPARE(row->indexOf(buttons[i]), int(i));
    QCOMPARE(main->btnScan->text(), u"扫码借还"_s);
    QCOMPARE(main->btnScan->accessibleName(), u"扫码借还"_s);
    QCOMPARE(main->btnScan->size(), QSize(TfrmMain::ButtonWidth, TfrmMain::ButtonHeight));
    ui.expectModalOf<TfrmScan>([&](TfrmScan& desk) {
        QCOMPARE(desk.windowTitle(), u"扫码借还"_s);
        QCOMPARE(desk.parent(), main.get());
        QCOMPARE(desk.focusWidget(), desk.edtScan); // waiting for the first scan
        QTest::keyClick(desk.edtScan, Qt::Key_Escape);
    });
    main->btnScan->Click();
    QVERIFY(ui.verifyDone());
}

// A hand-written main in place of QTEST_MAIN, so that prepareWebEngine can run before QApplication
// exists.
int main(int argc, char** argv) {
    platform::prepareWebEngine(); // before the application object, as the program does
    QApplication application(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_mainwindow.moc"
