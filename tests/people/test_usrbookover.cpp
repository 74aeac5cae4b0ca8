// The overdue list: which lendings the view counts as overdue (on the program's today),
// newest first with a range on the lend date, the columns with the item kind, and a view that
// delivers a column of the wrong kind failing to open while the form stays usable.

#include "PeopleFixture.h"
#include "lending/UsrBookOverU.h"
#include "support/ScriptedUi.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace peoplefixture;

namespace {

// The view compares with the engine's today, which follows the program's clock: the fixture's
// fixed day (PeopleData's clock).
const QDate Today(2024, 3, 15);

// A negative count gives a day after Today, and the hour sets the time of day: daysAgo(2, 10) is
// 2024-03-13 10:00, daysAgo(-1) is 2024-03-16 00:00.
QDateTime daysAgo(int days, int hour = 0) {
    return QDateTime(Today.addDays(-days), QTime(hour, 0));
}

// This is the ISO day the range filter writes between # marks in the SQL: dateText(10) is
// 2024-03-05.
QString dateText(int daysBack) {
    return Today.addDays(-daysBack).toString(Qt::ISODate);
}

} // namespace

class TestUsrBookOver : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void overdueRule_data();
    void overdueRule();
    void newestFirstWithinTheDateRange();
    void columnOfWrongKindFailsToOpen();
};

void TestUsrBookOver::layout() {
    PeopleData data(u"工具"_s);
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmUsrBookOver>(nullptr);
    QCOMPARE(form->TableName, u"bill_lend"_s);
    QCOMPARE(form->ViewName, u"v_bill_lend_over"_s);
    // The leading space matters because the order text is appended straight after the where
    // clause, as the SQL in overdueRule shows.
    QCOMPARE(form->OrderText, u" order by fromdt desc"_s);
    // Each entry reads as field, caption and width.
    QCOMPARE(gridColumns(*form),
             QStringList({u"ono 工具编号 150"_s, u"onm 工具名称 200"_s, u"usr 姓名 150"_s,
                          u"fromdt 借出时间 150"_s, u"todt 最迟归还时间 150"_s,
                          u"rem1 借出说明 200"_s, u"odt1 借出操作时间 200"_s}));
    // The list is read-only, so it has no new, edit or delete button and no status selector.
    QVERIFY(form->btnNew->isHidden() && form->btnEdit->isHidden());
    QVERIFY(form->btnDelete->isHidden() && form->cbStatus->isHidden());
    QStringList filters;
    for (const framework::FilterDescriptor& f : form->filters())
        filters.append(f.field + u' ' + f.fromTo);
    // The only filter is a from/to pair on the lend date.
    QCOMPARE(filters, QStringList({u"fromdt From"_s, u"fromdt To"_s}));
    QVERIFY(ui.verifyDone());
}

// A row counts as overdue only when its latest return date is before Today's date and it has no
// return date. A due date of today is not yet overdue, a return date keeps the row off the list,
// and a null due date is never overdue.
void TestUsrBookOver::overdueRule_data() {
    QTest::addColumn<QVariant>("todt");
    QTest::addColumn<QVariant>("backdt");
    QTest::addColumn<bool>("overdue");
    // A default QVariant, so the lending is stored with a null column.
    const QVariant none;
    QTest::newRow("due yesterday, not returned") << QVariant(daysAgo(1)) << none << true;
    QTest::newRow("due a month ago, not returned") << QVariant(daysAgo(30)) << none << true;
    QTest::newRow("due today, not returned") << QVariant(daysAgo(0)) << none << false;
    QTest::newRow("due tomorrow") << QVariant(daysAgo(-1)) << none << false;
    QTest::newRow("due yesterday, returned")
        << QVariant(daysAgo(1)) << QVariant(daysAgo(2, 10)) << false;
    QTest::newRow("no latest return date") << none << none << false;
}

void TestUsrBookOver::overdueRule() {
    QFETCH(QVariant, todt);
    QFETCH(QVariant, backdt);
    QFETCH(bool, overdue);
    PeopleData data;
    data.addItem(1, u"A001"_s, u"三国演义"_s, u"张三"_s);
    // The lending is lent 40 days back, so it starts before every due date in the table and only
    // todt and backdt vary.
    data.addLending(1, 1, u"张三"_s, daysAgo(40), todt, backdt);
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmUsrBookOver>(nullptr);
    showForm(*form);
    // With no range set, the where clause is just 1=1, and top 50 caps the rows.
    QCOMPARE(form->SqlText,
             u"select top 50 * from v_bill_lend_over where 1=1 order by fromdt desc"_s);
    QCOMPARE(listedOids(*form), overdue ? QList<int>{1} : QList<int>{});
    QVERIFY(ui.verifyDone());
}

void TestUsrBookOver::newestFirstWithinTheDateRange() {
    PeopleData data;
    data.addItem(1, u"A001"_s, u"三国演义"_s, u"张三"_s);
    data.addItem(2, u"A002"_s, u"红楼梦"_s, u"孙八"_s);
    data.addItem(3, u"A003"_s, u"水浒传"_s, u"钱七"_s);
    // Lending 4 is returned, so it stays off the list; the other three are unreturned and past
    // due.
    data.addLending(1, 1, u"张三"_s, daysAgo(10, 9), daysAgo(1), QVariant(), u"急用"_s);
    data.addLending(2, 2, u"孙八"_s, daysAgo(2, 14), daysAgo(1), QVariant());
    data.addLending(3, 3, u"钱七"_s, daysAgo(40), daysAgo(30), QVariant());
    data.addLending(4, 1, u"李四"_s, daysAgo(12), daysAgo(11), daysAgo(11)); // returned
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmUsrBookOver>(nullptr);
    showForm(*form);
    // Lending 2 (two days back, 14:00) comes first, then 1 (ten days back, 09:00), then 3 (forty
    // days back).
    QCOMPARE(listedOids(*form), QList<int>({2, 1, 3}));
    // After opening, the current row is the first one, lending 2.
    QCOMPARE(form->ADOQueryMain.fieldByName(u"onm"_s).asString(), u"红楼梦"_s);
    QCOMPARE(form->ADOQueryMain.fieldByName(u"usr"_s).asString(), u"孙八"_s);

    // From ten days back to two days back: the "To" day counts to its end, 14:00 included.
    form->fromdtRange.from->setDate(Today.addDays(-10));
    form->fromdtRange.to->setDate(Today.addDays(-2));
    form->btnRefresh->click();
    // "fromdt - 1 < #to#" makes the To day inclusive. Lending 2 at 2024-03-13 14:00, minus one
    // day, is 03-12 14:00, which is before 03-13, so it stays in. Lending 1 at 03-05 09:00 meets
    // >= 03-05. Lending 3 at 02-04 fails the lower bound.
    QCOMPARE(form->SqlText, u"select top 50 * from v_bill_lend_over where 1=1 and fromdt >= #"_s +
                                dateText(10) + u"# and fromdt - 1 < #"_s + dateText(2) +
                                u"# order by fromdt desc"_s);
    QCOMPARE(listedOids(*form), QList<int>({2, 1}));
    QVERIFY(ui.verifyDone());
}

void TestUsrBookOver::columnOfWrongKindFailsToOpen() {
    PeopleData data;
    data.addItem(1, u"A001"_s, u"三国演义"_s, u"张三"_s);
    data.addLending(1, 1, u"张三"_s, daysAgo(10), daysAgo(1), QVariant());
    // The view's definition is kept here so it can be put back after the broken view has been
    // tried.
    const QString definition =
        data.value(u"select sql from sqlite_master where name = 'v_bill_lend_over'"_s).toString();
    // The item's key in place of its number: a number where a short text is declared.
    data.exec(u"drop view v_bill_lend_over"_s);
    // This view has the same columns, but ono is the integer bookid where the form expects text.
    data.exec(
        u"create view v_bill_lend_over as select oid, bookid, usr, fromdt, todt, backdt, rem1,"
        " rem2, odt1, odt2, bookid as ono, usr as onm from bill_lend"_s);

    testsupport::ScriptedUi ui;
    // The error must name the ono column.
    ui.expectError(u"ono"_s);
    auto form = platform::createForm<TfrmUsrBookOver>(nullptr);
    showForm(*form);
    QVERIFY(ui.verifyDone());
    // The failed open leaves the query closed and the grid without rows.
    QVERIFY(!form->ADOQueryMain.active());
    QCOMPARE(form->grdMain->model()->rowCount(), 0);

    data.exec(u"drop view v_bill_lend_over"_s);
    data.exec(definition);
    // Once the view is restored, a plain refresh opens the list, so the form needs no reopening.
    form->btnRefresh->click();
    QCOMPARE(listedOids(*form), QList<int>({1}));
    QVERIFY(ui.verifyDone());
}

QTEST_MAIN(TestUsrBookOver)
#include "test_usrbookover.moc"
