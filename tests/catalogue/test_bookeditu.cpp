// The item editor: its fields and names, a new item (loan days starting at 1, 0 and negatives
// accepted, status from the column's default), an existing item loaded and changed, and the
// required name in the words of the item kind.

#include "CatalogueFixture.h"
#include "lending/BookEditU.h"
#include "support/ScriptedUi.h"

#include <QApplication>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;

// Each test builds its own catalogue::Data, a fresh database with a fixed clock, and its own
// ScriptedUi, so no test sees another's rows or queued prompts.
class TestBookEditU : public QObject {
    Q_OBJECT
private slots:
    void fieldsNamedAndInTabOrder_data();
    void fieldsNamedAndInTabOrder();
    void newItem_data();
    void newItem();
    void existingItemLoadsAndSaves();
    void nameIsRequired_data();
    void nameIsRequired();

private:
    // The key becomes RecordKey: "0" opens the form for a new item, and an oid as text loads that
    // row. The title reads framework::dm().ItemKind, so every test builds its catalogue::Data
    // before it calls this.
    static std::unique_ptr<TfrmBookEdit> editor(const QString& key) {
        auto form = platform::createForm<TfrmBookEdit>(nullptr);
        form->setWindowTitle(framework::dm().ItemKind + u" - 新增"_s);
        form->RecordKey = key;
        return form;
    }
    // The form shown through the UI services with the step as the user's work; prompts the
    // step brings up are queued by the caller after this.
    static void script(testsupport::ScriptedUi& ui, std::function<void(TfrmBookEdit&)> step) {
        // The step runs once the form is shown through platform::ui().execModal, standing in for
        // what the user does in the open dialog.
        ui.expectModalOf<TfrmBookEdit>(std::move(step));
    }
};

void TestBookEditU::fieldsNamedAndInTabOrder_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("books") << u"图书"_s;
    QTest::newRow("tools") << u"工具"_s;
}

// Runs for the books and tools rows. The name, number and pinyin labels, the hint and the
// accessible names all carry the kind, while the loan days and remark captions stay the same for
// every kind.
void TestBookEditU::fieldsNamedAndInTabOrder() {
    QFETCH(QString, kind);
    catalogue::Data data(kind);
    testsupport::ScriptedUi ui;
    auto form = editor(u"0"_s);
    QCOMPARE(form->TableName, u"base_book"_s);
    QCOMPARE(form->ViewName, u"base_book"_s);
    QCOMPARE(form->lblOnm->text(), kind + u"名称"_s);
    QCOMPARE(form->lblOno->text(), kind + u"编号"_s);
    QCOMPARE(form->lblPy->text(), kind + u"拼音"_s);
    QCOMPARE(form->lblDays->text(), u"可借天数"_s);
    QCOMPARE(form->lblRemark->text(), u"备注"_s);
    QCOMPARE(form->onm->hint(), kind + u"名称"_s);
    QVERIFY(form->onm->shadow());
    // Only the name is shadowed as required; the number, days and pinyin may be left empty.
    for (QWidget* optional : std::initializer_list<QWidget*>{form->ono, form->days, form->py})
        QVERIFY(!dynamic_cast<framework::McxControl*>(optional)->shadow());
    QCOMPARE(form->onm->accessibleName(), kind + u"名称"_s);
    QCOMPARE(form->ono->accessibleName(), kind + u"编号"_s);
    QCOMPARE(form->days->accessibleName(), u"可借天数"_s);
    QCOMPARE(form->py->accessibleName(), kind + u"拼音"_s);
    QCOMPARE(form->remark->accessibleName(), u"备注"_s);

    // Shown: the focus starts on the name and Tab walks the fields, then save and close.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Each pass checks the focus and then presses Tab, so seven checks walk from the name to the
    // close button. isAncestorOf accepts focus that sits on a child of the expected field.
    const QList<QWidget*> order{form->onm,    form->ono,     form->days,    form->py,
                                form->remark, form->btnSave, form->btnClose};
    for (qsizetype i = 0; i < order.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus == order[i] || order[i]->isAncestorOf(focus),
                 qPrintable(u"step %1: focus on %2"_s.arg(i).arg(focus ? focus->objectName()
                                                                       : u"nothing"_s)));
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // No prompt was queued, so this passes only if showing the form and tabbing brought none up.
    QVERIFY(ui.verifyDone());
}

void TestBookEditU::newItem_data() {
    // An empty row skips typing altogether, so that case checks the proposed value of 1 is stored
    // as shown.
    QTest::addColumn<QString>("typed"); // into the loan days; empty leaves the 1 shown
    QTest::addColumn<QString>("stored");
    QTest::newRow("1 as proposed") << QString() << u"1"_s;
    QTest::newRow("0") << u"0"_s << u"0"_s;
    QTest::newRow("negative") << u"-5"_s << u"-5"_s;
    QTest::newRow("a long period") << u"365"_s << u"365"_s;
}

void TestBookEditU::newItem() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    catalogue::Data data;
    testsupport::ScriptedUi ui;
    auto form = editor(u"0"_s);
    script(ui, [&](TfrmBookEdit& f) {
        QCOMPARE(f.days->text(), u"1"_s);
        QCOMPARE(QApplication::focusWidget(), f.onm);
        // insert types at the cursor, as a user would, rather than replacing the whole text.
        f.onm->insert(u"三国演义"_s); // typed at the cursor
        if (!typed.isEmpty()) {
            f.days->setFocus();
            // Selecting everything first makes the typed keys replace the 1. For "-5" the field
            // ends as -5, not as 1 with the keys added around it.
            f.days->selectAll();
            QTest::keyClicks(f.days, typed);
        }
        f.btnSave->click();
    });
    // The dialog returns SavedResult only when the save went through and closed it.
    QCOMPARE(platform::ui().execModal(*form), framework::SavedResult);
    QVERIFY(ui.verifyDone());

    QCOMPARE(data.count(u"base_book"_s), 1);
    const qint64 oid = data.value(u"select oid from base_book"_s).toLongLong();
    QCOMPARE(data.cell(u"base_book"_s, oid, u"onm"_s), u"三国演义"_s);
    QCOMPARE(data.cell(u"base_book"_s, oid, u"days"_s), stored);
    // The editor does not show the status, so the value comes from the column's default. The
    // fixtures mark a disabled item with 2.
    QCOMPARE(data.cell(u"base_book"_s, oid, u"status"_s), u"1"_s); // the column's default
    // Empty optional texts are stored as zero-length texts; a new item is not lent.
    for (const QString& column : {u"ono"_s, u"py"_s, u"remark"_s})
        QCOMPARE(data.storedType(u"base_book"_s, oid, column), u"text"_s);
    // A new item has no borrower and no lend date, so invariantBreaches finds it free and in step.
    QCOMPARE(data.cell(u"base_book"_s, oid, u"usr"_s), u"<null>"_s);
    QCOMPARE(data.cell(u"base_book"_s, oid, u"fromdt"_s), u"<null>"_s);
    QVERIFY(data.invariantBreaches().isEmpty());
}

void TestBookEditU::existingItemLoadsAndSaves() {
    catalogue::Data data;
    // This item is added with a null loan period so the editor can show how it loads one.
    const qint64 nullDays = data.addItem(u"A9"_s, u"红楼梦"_s, QVariant(), u"hlm"_s);
    const qint64 oid = data.addItem(u"A1"_s, u"水浒传"_s, 14, u"shz"_s);
    // Status 2 and a remark are written straight into the row, so the test can see that saving
    // keeps what the editor does not touch.
    data.exec(u"update base_book set remark = '旧版', status = 2 where oid = %1"_s.arg(oid));
    const qint64 lending = data.lendDirectly(oid, u"张三"_s, catalogue::at(2024, 2, 1));
    testsupport::ScriptedUi ui;

    // A null loan period shows 0.
    auto first = editor(QString::number(nullDays));
    script(ui, [](TfrmBookEdit& f) { QCOMPARE(f.days->text(), u"0"_s); });
    // The step never clicks save, so the dialog closes with CancelResult and nothing is written.
    QCOMPARE(platform::ui().execModal(*first), platform::CancelResult);

    auto form = editor(QString::number(oid));
    script(ui, [](TfrmBookEdit& f) {
        QCOMPARE(f.onm->text(), u"水浒传"_s);
        QCOMPARE(f.ono->text(), u"A1"_s);
        QCOMPARE(f.days->text(), u"14"_s);
        QCOMPARE(f.py->text(), u"shz"_s);
        QCOMPARE(f.remark->text(), u"旧版"_s);
        f.onm->setText(u"水浒全传"_s);
        // A negative period is accepted here as well, and is stored as -1.
        f.days->setValue(-1);
        f.btnSave->click();
    });
    QCOMPARE(platform::ui().execModal(*form), framework::SavedResult);
    QVERIFY(ui.verifyDone());
    QCOMPARE(data.cell(u"base_book"_s, oid, u"onm"_s), u"水浒全传"_s);
    QCOMPARE(data.cell(u"base_book"_s, oid, u"days"_s), u"-1"_s);
    // What the editor does not show stays: the status, the borrower and the lending.
    QCOMPARE(data.cell(u"base_book"_s, oid, u"status"_s), u"2"_s);
    QCOMPARE(data.cell(u"base_book"_s, oid, u"usr"_s), u"张三"_s);
    // The open lending still has no return date, so the item stays lent with 张三.
    QCOMPARE(data.cell(u"bill_lend"_s, lending, u"backdt"_s), u"<null>"_s);
    // Two rows still: editing an existing item changed it in place and added none.
    QCOMPARE(data.count(u"base_book"_s), 2);
    QVERIFY(data.invariantBreaches().isEmpty());
}

void TestBookEditU::nameIsRequired_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("books") << u"图书"_s << u"图书名称不能为空！"_s;
    QTest::newRow("tools") << u"工具"_s << u"工具名称不能为空！"_s;
}

void TestBookEditU::nameIsRequired() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    catalogue::Data data(kind);
    testsupport::ScriptedUi ui;
    auto form = editor(u"0"_s);
    // The focus starts on the number field. The refused save leaves the form open and moves the
    // focus to the empty name.
    script(ui, [](TfrmBookEdit& f) {
        f.ono->setText(u"T1"_s);
        f.ono->setFocus();
        f.btnSave->click();
        QVERIFY(f.isVisible());
        QCOMPARE(QApplication::focusWidget(), f.onm);
    });
    // This box is queued after the script, as script requires. It is the prompt the refused save
    // raises, worded with the item kind.
    ui.expectInformation(message);
    QCOMPARE(platform::ui().execModal(*form), platform::CancelResult);
    QVERIFY(ui.verifyDone());
    // The refused save wrote no row.
    QCOMPARE(data.count(u"base_book"_s), 0);
}

QTEST_MAIN(TestBookEditU)
#include "test_bookeditu.moc"
