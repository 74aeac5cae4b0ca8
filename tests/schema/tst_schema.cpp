// The schema as the program uses it: defaults, empty texts, case-insensitive text, the
// settings row and the two lending views.
#include "schema/SchemaFixture.h"

#include "platform/data/DbError.h"
#include "platform/data/SqlDialect.h"

using namespace Qt::StringLiterals;
using platform::FieldDef;
using platform::FieldKind;
using platform::Query;
using testsupport::SchemaFile;

namespace {

// An invalid offset gives a null QVariant, which stores null; otherwise today's local date shifted
// by offset days at the given time, e.g. -1 and 23:59:59 is one second before today began.
QVariant dayOrNull(const QVariant& offset, QTime time = QTime(0, 0)) {
    if (!offset.isValid())
        return {};
    return QDateTime(QDate::currentDate().addDays(offset.toInt()), time);
}

// The columns the lending lists declare, with the kinds they declare.
std::vector<FieldDef> lendingListFields(bool withItem) {
    // Ten lending columns; the two item columns are only in the view-based lists.
    std::vector<FieldDef> fields = {
        {u"oid"_s, FieldKind::AutoNumber, 0}, {u"bookid"_s, FieldKind::Integer, 0},
        {u"usr"_s, FieldKind::Text, 255},     {u"fromdt"_s, FieldKind::DateTime, 0},
        {u"todt"_s, FieldKind::DateTime, 0},  {u"backdt"_s, FieldKind::DateTime, 0},
        {u"rem1"_s, FieldKind::Text, 255},    {u"rem2"_s, FieldKind::Text, 255},
        {u"odt1"_s, FieldKind::DateTime, 0},  {u"odt2"_s, FieldKind::DateTime, 0},
    };
    if (withItem) {
        fields.push_back({u"ono"_s, FieldKind::Text, 255});
        fields.push_back({u"onm"_s, FieldKind::Text, 255});
    }
    return fields;
}

// The oid is given explicitly so lendings can name the item by bookid; each call writes one row.
void addItem(platform::Connection& db, qint64 oid, const QString& number, const QString& name) {
    platform::BulkInsert items(db, u"base_book"_s, {u"oid"_s, u"ono"_s, u"onm"_s});
    items.add({oid, number, name});
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void newItemIsInUseAndNotLent();
    void emptyTextIsStoredAsZeroLengthText_data();
    void emptyTextIsStoredAsZeroLengthText();
    void textComparesWithoutRegardToCase();
    void settingsRowHoldsTheGivenSettings();
    void overdueViewHoldsLendingsPastTheirDueDay_data();
    void overdueViewHoldsLendingsPastTheirDueDay();
    void lendingViewShowsEveryLendingWithItsItem();
    void listsOpenWithTheirDeclaredColumns_data();
    void listsOpenWithTheirDeclaredColumns();
    void filteredListsFindTheirRowsByAnIndex_data();
    void filteredListsFindTheirRowsByAnIndex();
};

// The item editor writes neither status nor the borrower: the defaults make a new item
// listed (status 1) and not lent.
void TestSchema::newItemIsInUseAndNotLent() {
    // Each test builds its own new database, so no rows carry over between tests.
    SchemaFile file;
    Query query(&file.db);
    // Opens an empty result that still has all of base_book's columns, ready to append a new row
    // into.
    query.setSql(u"select * from base_book where oid = 0"_s);
    query.open();
    query.append();
    query.fieldByName(u"onm"_s).setAsString(u"红楼梦"_s);
    query.post();
    // The autonumber is read back after post, which is when the row gets its oid.
    const qint64 oid = query.fieldByName(u"oid"_s).asInteger();
    QVERIFY(oid > 0);

    Query reread(&file.db);
    reread.setSql(u"select * from base_book where oid = %1"_s.arg(oid));
    reread.open();
    QCOMPARE(reread.recordCount(), 1);
    // status, usr and fromdt were never set, so these values come from the column defaults.
    QCOMPARE(reread.fieldByName(u"status"_s).asInteger(), 1);
    QVERIFY(reread.fieldByName(u"usr"_s).isNull());
    QVERIFY(reread.fieldByName(u"fromdt"_s).isNull());
}

void TestSchema::emptyTextIsStoredAsZeroLengthText_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("item number") << u"base_book"_s << u"ono"_s;
    QTest::newRow("item remark (long text)") << u"base_book"_s << u"remark"_s;
    QTest::newRow("borrower after a return") << u"base_book"_s << u"usr"_s;
    QTest::newRow("person pinyin") << u"base_usr"_s << u"py"_s;
    QTest::newRow("lending note") << u"bill_lend"_s << u"rem1"_s;
    QTest::newRow("return note") << u"bill_lend"_s << u"rem2"_s;
    QTest::newRow("QQ number") << u"param"_s << u"qq"_s;
}

void TestSchema::emptyTextIsStoredAsZeroLengthText() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    SchemaFile file;
    Query query(&file.db);
    query.setSql(u"select * from %1 where oid = 0"_s.arg(table));
    query.open();
    query.append();
    // A null QString is written; the reread below must find '' and not null, since null never
    // matches = ''.
    query.fieldByName(column).setAsString(QString());
    query.post();
    const qint64 oid = query.fieldByName(u"oid"_s).asInteger();

    Query reread(&file.db);
    reread.setSql(u"select * from %1 where %2 = '' and oid = %3"_s.arg(table, column).arg(oid));
    reread.open();
    QCOMPARE(reread.recordCount(), 1);
    QVERIFY(!reread.fieldByName(column).isNull());
}

// The old database compared text without regard to case; filters and the per-person records
// rely on that, also through the views.
void TestSchema::textComparesWithoutRegardToCase() {
    SchemaFile file;
    platform::BulkInsert people(file.db, u"base_usr"_s, {u"usr"_s, u"py"_s});
    people.add({u"Anna Li"_s, u"anna li"_s});
    addItem(file.db, 1, u"a00001"_s, u"字典"_s);
    platform::BulkInsert lendings(file.db, u"bill_lend"_s, {u"bookid"_s, u"usr"_s});
    lendings.add({1, u"Anna Li"_s});

    // Both statements differ only in case from what was stored: usr in both, ono in the view.
    for (const auto& statement :
         {u"select * from base_usr where usr = 'ANNA LI'"_s,
          u"select * from v_bill_lend where usr = 'anna li' and ono = 'A00001'"_s}) {
        Query query(&file.db);
        query.setSql(statement);
        query.open();
        QVERIFY2(query.recordCount() == 1, qPrintable(statement));
    }
}

void TestSchema::settingsRowHoldsTheGivenSettings() {
    SchemaFile file;
    Query query(&file.db);
    query.setSql(u"select * from param"_s);
    query.open();
    QCOMPARE(query.recordCount(), 1);
    // company is the name SchemaFile passed to createSchema; book is compared with a literal, so a
    // change to the default item kind must change it here too.
    QCOMPARE(query.fieldByName(u"oid"_s).asInteger(), 1);
    QCOMPARE(query.fieldByName(u"company"_s).asString(), u"测试公司"_s);
    QCOMPARE(query.fieldByName(u"book"_s).asString(), u"图书"_s);
    // qq must be an empty text, not null.
    QVERIFY(!query.fieldByName(u"qq"_s).isNull());
    QCOMPARE(query.fieldByName(u"qq"_s).asString(), QString());
}

// Due and return days are counted from today's local date, as the engine's
// date('now', 'localtime') sees it. An invalid offset stands for null.
void TestSchema::overdueViewHoldsLendingsPastTheirDueDay_data() {
    QTest::addColumn<QVariant>("dueOffset");
    QTest::addColumn<QTime>("dueTime");
    QTest::addColumn<QVariant>("backOffset");
    QTest::addColumn<bool>("overdue");
    const QVariant none;
    const QTime midnight(0, 0);
    // Worked cases: due before today and not returned is overdue, whatever the time of day.
    QTest::newRow("due yesterday, not returned") << QVariant(-1) << midnight << none << true;
    QTest::newRow("due a month ago, not returned") << QVariant(-30) << midnight << none << true;
    QTest::newRow("due late yesterday, not returned")
        << QVariant(-1) << QTime(23, 59, 59) << none << true;
    // Due today or later is not overdue yet.
    QTest::newRow("due today, not returned") << QVariant(0) << midnight << none << false;
    QTest::newRow("due tomorrow, not returned") << QVariant(1) << midnight << none << false;
    // Any return date takes the lending off the overdue list, even a late return.
    QTest::newRow("due yesterday, returned today")
        << QVariant(-1) << midnight << QVariant(0) << false;
    QTest::newRow("due a month ago, returned late")
        << QVariant(-30) << midnight << QVariant(-2) << false;
    // A lending without a due day is never overdue.
    QTest::newRow("no latest return date, not returned") << none << midnight << none << false;
}

void TestSchema::overdueViewHoldsLendingsPastTheirDueDay() {
    QFETCH(QVariant, dueOffset);
    QFETCH(QTime, dueTime);
    QFETCH(QVariant, backOffset);
    QFETCH(bool, overdue);

    SchemaFile file;
    // Item oid 7 matches the lending's bookid 7, so the view can join in its number and name.
    addItem(file.db, 7, u"A00007"_s, u"三国演义"_s);
    platform::BulkInsert lendings(file.db, u"bill_lend"_s,
                                  {u"bookid"_s, u"usr"_s, u"fromdt"_s, u"todt"_s, u"backdt"_s});
    lendings.add(
        {7, u"张三"_s, dayOrNull(-60), dayOrNull(dueOffset, dueTime), dayOrNull(backOffset)});

    Query query(&file.db);
    query.setSql(u"select * from v_bill_lend_over"_s);
    query.open();
    QCOMPARE(query.recordCount(), overdue ? 1 : 0);
    // usr comes from the lending; ono and onm come from the item through the view.
    if (overdue) {
        QCOMPARE(query.fieldByName(u"usr"_s).asString(), u"张三"_s);
        QCOMPARE(query.fieldByName(u"ono"_s).asString(), u"A00007"_s);
        QCOMPARE(query.fieldByName(u"onm"_s).asString(), u"三国演义"_s);
    }
}

// Every lending shows with all its columns unchanged, and with its item's number and name;
// a lending whose item is gone still shows, without them.
void TestSchema::lendingViewShowsEveryLendingWithItsItem() {
    SchemaFile file;
    addItem(file.db, 1, u"A00001"_s, u"论语"_s);
    platform::BulkInsert lendings(file.db, u"bill_lend"_s,
                                  {u"oid"_s, u"bookid"_s, u"usr"_s, u"fromdt"_s, u"todt"_s,
                                   u"backdt"_s, u"rem1"_s, u"rem2"_s, u"odt1"_s, u"odt2"_s});
    // The stamp carries seconds, so the view must keep the time of day unchanged.
    const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 7, 9));
    // Row 1 fills every column; row 2 mixes nulls with an empty rem1; row 3 names item 99, which
    // does not exist.
    lendings.add({1, 1, u"李四"_s, QDate(2024, 3, 5), QDate(2024, 3, 19), QDate(2024, 3, 18),
                  u"备课"_s, u"完好"_s, stamp, stamp.addDays(13)});
    lendings.add({2, 1, u"王五"_s, QDate(2024, 4, 1), QDate(2024, 4, 15), QVariant(), u""_s,
                  QVariant(), stamp.addDays(27), QVariant()});
    lendings.add({3, 99, u"赵六"_s, QDate(2024, 5, 1), QVariant(), QVariant(), u""_s, QVariant(),
                  stamp.addDays(57), QVariant()});

    Query table(&file.db);
    table.setSql(u"select * from bill_lend order by oid"_s);
    table.open();
    Query view(&file.db);
    view.setSql(u"select * from v_bill_lend order by oid"_s);
    view.open();
    QCOMPARE(view.recordCount(), 3);
    // Twelve columns: the view must have ono and onm on top of the lending's own columns.
    QCOMPARE(view.fieldCount(), 12);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < table.fieldCount(); ++column) {
            // Columns are matched by name, so the view may order them differently from the table.
            const int inView = view.fieldIndex(table.fieldDef(column).name);
            QVERIFY(inView >= 0);
            // Null-ness is checked apart from the value, so row 2's empty rem1 is told apart from
            // null.
            QCOMPARE(view.isNull(row, inView), table.isNull(row, column));
            QCOMPARE(view.value(row, inView), table.value(row, column));
        }
    }
    const int ono = view.fieldIndex(u"ono"_s);
    const int onm = view.fieldIndex(u"onm"_s);
    QCOMPARE(view.text(0, ono), u"A00001"_s);
    QCOMPARE(view.text(1, onm), u"论语"_s);
    // The lending of the missing item 99 is still listed, with null item number and name.
    QVERIFY(view.isNull(2, ono));
    QVERIFY(view.isNull(2, onm));
}

// The lending lists declare their columns and kinds and open with the list form's statements.
void TestSchema::listsOpenWithTheirDeclaredColumns_data() {
    // Statements use the list form's dialect, with top and #-delimited dates, which must be
    // translated before the engine runs them.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("withItem");
    QTest::newRow("item history")
        << u"select top 50 * from bill_lend where 1=1 and bookid = 1 and fromdt >= #2024-01-01#"
           u" order by fromdt desc"_s
        << false;
    QTest::newRow("person's records")
        << u"select top 50 * from v_bill_lend where 1=1 and backdt is null and usr = '李四'"
           u" order by fromdt desc"_s
        << true;
    QTest::newRow("overdue list")
        << u"select top 5000 * from v_bill_lend_over where 1=1 and fromdt >= #2024-01-01#"
           u" and fromdt - 1 < #2024-12-31# order by fromdt desc"_s
        << true;
}

void TestSchema::listsOpenWithTheirDeclaredColumns() {
    QFETCH(QString, statement);
    QFETCH(bool, withItem);
    SchemaFile file;
    addItem(file.db, 1, u"A00001"_s, u"论语"_s);
    platform::BulkInsert lendings(file.db, u"bill_lend"_s,
                                  {u"bookid"_s, u"usr"_s, u"fromdt"_s, u"todt"_s, u"rem1"_s});
    // One open lending of item 1 by the borrower every filter names; its due day is long past, so
    // it passes the overdue filter too.
    lendings.add({1, u"李四"_s, QDate(2024, 6, 1), QDate(2024, 6, 2), u"急用"_s});

    Query query(&file.db);
    // withItem adds ono and onm for the two statements read from views.
    query.setDeclaredFields(lendingListFields(withItem));
    query.setSql(statement);
    try {
        // A DbError becomes a test failure carrying the engine's message instead of an uncaught
        // exception.
        query.open();
    } catch (const platform::DbError& error) {
        QFAIL(qPrintable(error.message()));
    }
    QCOMPARE(query.recordCount(), 1);
}

// A filtered list costs what it shows, not what the file holds: its rows are found through an
// index, never by reading a whole table (a scan in index order reads it all the same).
void TestSchema::filteredListsFindTheirRowsByAnIndex_data() {
    QTest::addColumn<QString>("statement");
    QTest::newRow("overdue list")
        << u"select top 50000 * from v_bill_lend_over where 1=1 order by fromdt desc"_s;
    QTest::newRow("person's records")
        << u"select top 50000 * from v_bill_lend where 1=1 and usr = '李四' order by fromdt desc"_s;
    QTest::newRow("item history")
        << u"select top 50000 * from bill_lend where 1=1 and bookid = 1 order by fromdt desc"_s;
    QTest::newRow("catalogue by borrower")
        << u"select top 50000 * from base_book where 1=1 and usr = '李四' and status = 1"
           u" order by ono"_s;
    QTest::newRow("open lending of an item")
        << u"select * from bill_lend where bookid = 1 and backdt is null"_s;
}

void TestSchema::filteredListsFindTheirRowsByAnIndex() {
    QFETCH(QString, statement);
    SchemaFile file;
    // The plan is asked for the translated statement, since only that is in the engine's own SQL;
    // the file is empty, so the plan depends on indexes alone.
    const QStringList plan = file.db.queryPlan(platform::translateStatement(statement).sql);
    QVERIFY(!plan.isEmpty());
    for (const QString& step : plan)
        QVERIFY2(!step.startsWith(u"SCAN"_s), qPrintable(plan.join(u"; "_s)));
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
