// A person's lending records: the layout with the item kind's captions, the exact match on the
// name (quotes included), "未归还" narrowing every refresh at once while keeping the row, and a
// view without a declared column failing to open while the form stays usable.

#include "PeopleFixture.h"
#include "lending/UsrBookU.h"
#include "support/ScriptedUi.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace peoplefixture;

namespace {

// This builds the statement the form is expected to produce for a given condition part: the
// v_bill_lend view, a limit of 50, newest lendings first.
QString statement(const QString& where) {
    return u"select top 50 * from v_bill_lend where 1=1"_s + where + u" order by fromdt desc"_s;
}

} // namespace

class TestUsrBook : public QObject {
    Q_OBJECT
private slots:
    void layoutFollowsTheItemKind_data();
    void layoutFollowsTheItemKind();
    void statementAndRows_data();
    void statementAndRows();
    void notReturnedBoxRefreshesAtOnce();
    void missingColumnFailsToOpen();
};

void TestUsrBook::layoutFollowsTheItemKind_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("books") << u"图书"_s;
    QTest::newRow("tools") << u"工具"_s;
}

// PeopleData(kind) sets the item kind. The number and name captions start with it, for example
// 图书编号 or 工具编号.
void TestUsrBook::layoutFollowsTheItemKind() {
    QFETCH(QString, kind);
    PeopleData data(kind);
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmUsrBook>(nullptr);
    data.ItemKind = u"其他"_s; // read once, at creation

    QCOMPARE(form->TableName, u"bill_lend"_s);
    QCOMPARE(form->ViewName, u"v_bill_lend"_s);
    QCOMPARE(form->OrderText, u" order by fromdt desc"_s);
    QCOMPARE(
        gridColumns(*form),
        QStringList({u"ono "_s + kind + u"编号 150"_s, u"onm "_s + kind + u"名称 200"_s,
                     u"fromdt 借出时间 120"_s, u"todt 最迟归还时间 120"_s,
                     u"backdt 实际归还时间 120"_s, u"rem1 借出说明 200"_s, u"rem2 归还说明 200"_s,
                     u"odt1 借出操作时间 200"_s, u"odt2 归还操作时间 200"_s}));
    QVERIFY(form->btnNew->isHidden() && form->btnEdit->isHidden());
    QVERIFY(form->btnDelete->isHidden() && form->cbStatus->isHidden());
    // The name box is hidden because the caller presets it. MEqual makes its filter exact, giving
    // usr = '…' rather than like '%…%'.
    QVERIFY(form->edtUsr->isHidden());
    QVERIFY(form->edtUsr->MEqual);
    QVERIFY(!form->cbBackdtNull->isHidden());
    QVERIFY(!form->cbBackdtNull->isChecked());
    QCOMPARE(form->cbBackdtNull->text(), u"未归还"_s);
    QCOMPARE(form->cbBackdtNull->tag(), 0); // not a filter: it works through FixedWhere

    QStringList filters;
    for (const framework::FilterDescriptor& f : form->filters())
        filters.append(f.field + u' ' + f.fromTo);
    // The usr filter comes last, so its condition follows the date conditions. FixedWhere comes
    // before all of them.
    QCOMPARE(filters, QStringList({u"fromdt From"_s, u"fromdt To"_s, u"backdt From"_s,
                                   u"backdt To"_s, u"usr "_s}));
    QVERIFY(ui.verifyDone());
}

void TestUsrBook::statementAndRows_data() {
    QTest::addColumn<QString>("usr");
    QTest::addColumn<bool>("notReturned");
    QTest::addColumn<QString>("lentFrom"); // McxDateEdit1, "" for empty
    QTest::addColumn<QString>("where");
    QTest::addColumn<QList<int>>("oids");
    // The exact match excludes 张三丰, leaving lendings 6, 5 and 1.
    QTest::newRow("张三, not 张三丰")
        << u"张三"_s << false << QString() << u" and usr = '张三'"_s << QList<int>{6, 5, 1};
    // " and backdt is null" comes from FixedWhere and precedes the filter conditions. It drops
    // lending 1, which has already been returned.
    QTest::newRow("张三, not returned")
        << u"张三"_s << true << QString() << u" and backdt is null and usr = '张三'"_s
        << QList<int>{6, 5};
    QTest::newRow("张三, lent from 1 February")
        << u"张三"_s << false << u"2024-02-01"_s
        << u" and fromdt >= #2024-02-01# and usr = '张三'"_s << QList<int>{6, 5};
    QTest::newRow("a quote in the name")
        << u"O'Brien"_s << false << QString() << u" and usr = 'O''Brien'"_s << QList<int>{7};
    // A person with no lendings gets the same statement shape and an empty list.
    QTest::newRow("never borrowed")
        << u"王五"_s << false << QString() << u" and usr = '王五'"_s << QList<int>{};
}

void TestUsrBook::statementAndRows() {
    QFETCH(QString, usr);
    QFETCH(bool, notReturned);
    QFETCH(QString, lentFrom);
    QFETCH(QString, where);
    QFETCH(QList<int>, oids);
    PeopleData data;
    addLendings(data);
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmUsrBook>(nullptr);
    form->edtUsr->setText(usr);
    form->cbBackdtNull->setChecked(notReturned); // before the first refresh, without a click
    // An empty lentFrom gives an invalid date, so no fromdt condition is added.
    form->fromdtRange.from->setDate(QDate::fromString(lentFrom, Qt::ISODate));
    showForm(*form);

    QCOMPARE(form->SqlText, statement(where));
    QCOMPARE(listedOids(*form), oids);
    QVERIFY(ui.verifyDone());
}

void TestUsrBook::notReturnedBoxRefreshesAtOnce() {
    PeopleData data;
    addLendings(data);
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmUsrBook>(nullptr);
    form->edtUsr->setText(u"张三"_s);
    showForm(*form);
    QCOMPARE(listedOids(*form), QList<int>({6, 5, 1}));
    // The view brings the item's number and name with each lending.
    QCOMPARE(form->ADOQueryMain.fieldByName(u"ono"_s).asString(), u"A017"_s);
    QCOMPARE(form->ADOQueryMain.fieldByName(u"onm"_s).asString(), u"三国演义"_s);

    // locate moves the query, and syncFromQuery makes the grid's current row follow it. The box
    // can then be shown to keep lending 5 current through its refresh.
    form->ADOQueryMain.locate(u"oid"_s, 5);
    form->grdMain->syncFromQuery();
    form->cbBackdtNull->click();
    // A checked box sets FixedWhere. Unchecking it clears FixedWhere again, and each click
    // refreshes straight away.
    QCOMPARE(form->FixedWhere, u" and backdt is null"_s);
    QCOMPARE(form->SqlText, statement(u" and backdt is null and usr = '张三'"_s));
    QCOMPARE(listedOids(*form), QList<int>({6, 5}));
    QCOMPARE(currentOid(*form), 5);

    form->cbBackdtNull->click();
    QVERIFY(form->FixedWhere.isEmpty());
    QCOMPARE(listedOids(*form), QList<int>({6, 5, 1}));
    QCOMPARE(currentOid(*form), 5);

    // Every refresh reads the box, the refresh button's too.
    form->cbBackdtNull->setChecked(true);
    form->btnRefresh->click();
    QCOMPARE(listedOids(*form), QList<int>({6, 5}));
    QVERIFY(ui.verifyDone());
}

void TestUsrBook::missingColumnFailsToOpen() {
    PeopleData data;
    addLendings(data);
    // The original view definition is kept so the view can be restored exactly later.
    const QString definition =
        data.value(u"select sql from sqlite_master where name = 'v_bill_lend'"_s).toString();
    data.exec(u"drop view v_bill_lend"_s);
    // The replacement view has every column the form uses except rem2.
    data.exec(u"create view v_bill_lend as select bill_lend.oid as oid, bill_lend.bookid as bookid,"
              " bill_lend.usr as usr, bill_lend.fromdt as fromdt, bill_lend.todt as todt,"
              " bill_lend.backdt as backdt, bill_lend.rem1 as rem1, bill_lend.odt1 as odt1,"
              " bill_lend.odt2 as odt2, base_book.ono as ono, base_book.onm as onm"
              " from bill_lend left join base_book on base_book.oid = bill_lend.bookid"_s);

    testsupport::ScriptedUi ui;
    // The error is scripted before the form exists, and it is expected to name the missing column
    // rem2.
    ui.expectError(u"rem2"_s);
    auto form = platform::createForm<TfrmUsrBook>(nullptr);
    form->edtUsr->setText(u"张三"_s);
    showForm(*form);
    QVERIFY(ui.verifyDone());
    // After the failed open the form is still shown, its query is inactive and the grid is empty.
    QVERIFY(form->isVisible());
    QVERIFY(!form->ADOQueryMain.active());
    QCOMPARE(form->grdMain->model()->rowCount(), 0);

    // Still usable: once the view is whole again the next refresh lists the rows.
    data.exec(u"drop view v_bill_lend"_s);
    // Running the saved statement recreates the full view.
    data.exec(definition);
    form->btnRefresh->click();
    QCOMPARE(listedOids(*form), QList<int>({6, 5, 1}));
    QCOMPARE(form->grdMain->model()->rowCount(), 3);
    form->btnClose->click();
    // QTRY_VERIFY keeps processing events and checking until the form is hidden, or until it times
    // out.
    QTRY_VERIFY(!form->isVisible());
    QVERIFY(ui.verifyDone());
}

// QTEST_MAIN supplies main(). The moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(TestUsrBook)
#include "test_usrbook.moc"
