// The schema check: silent on a new file, and naming each thing a damaged file lacks; it
// refuses every text width the record lists refuse. The lending check: naming each item whose
// lending state is out of step.
#include "schema/SchemaFixture.h"

#include "lending/LioU.h"
#include "platform/data/DbError.h"
#include "schema/LendingCheck.h"
#include "schema/SchemaCheck.h"

using namespace Qt::StringLiterals;
using testsupport::SchemaFile;

namespace {

// Joins the problem sentences one per line, so a failure message shows every problem the check
// reported.
QString joined(const std::vector<QString>& problems) {
    QStringList lines(problems.begin(), problems.end());
    return lines.join(u'\n');
}

// Statement that rebuilds bill_lend. QString::arg fills %1 with the type of todt and %2 with the
// type of backdt, so a row can damage just those two columns and leave the rest as written here.
const QString BillLendWith =
    u"CREATE TABLE bill_lend (oid INTEGER PRIMARY KEY, bookid INTEGER, "
    u"usr VARCHAR(255), fromdt DATETIME, todt %1, backdt %2, "
    u"rem1 VARCHAR(255), rem2 VARCHAR(255), odt1 DATETIME, odt2 DATETIME)"_s;

// Statement that rebuilds base_book. %1 is the whole declaration of status after its name,
// including any DEFAULT clause, so the rows can vary only the default.
const QString BaseBookWithStatus =
    u"CREATE TABLE base_book (oid INTEGER PRIMARY KEY, ono VARCHAR(255), onm VARCHAR(255), "
    u"py VARCHAR(255), days INTEGER, remark LONGTEXT, usr VARCHAR(255), fromdt DATETIME, "
    u"status %1)"_s;

} // namespace

// Data-driven Qt test. Each slot ending in _data fills a table of rows, and QTest runs the slot of
// the same name without the suffix once per row, reading the columns back with QFETCH.
class TestSchemaCheck : public QObject {
    Q_OBJECT

private slots:
    void newFileHasNoProblems();
    void damagedFileNamesWhatIsWrong_data();
    void damagedFileNamesWhatIsWrong();
    void textWidthsAsTheRecordListsTakeThem_data();
    void textWidthsAsTheRecordListsTakeThem();
    void lendingStateOutOfStep_data();
    void lendingStateOutOfStep();
};

// A freshly built SchemaFile must give an empty list. On failure, the message lists whatever was
// reported.
void TestSchemaCheck::newFileHasNoProblems() {
    SchemaFile file;
    const auto problems = schema::checkSchema(file.db);
    QVERIFY2(problems.empty(), qPrintable(joined(problems)));
}

// damage holds SQL statements, run in order on a fresh file. expected must have exactly as many
// entries as the check reports problems, and each entry must be found inside one of the problems.
void TestSchemaCheck::damagedFileNamesWhatIsWrong_data() {
    QTest::addColumn<QStringList>("damage");
    // One problem sentence per entry, each containing the text given.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("missing table")
        << QStringList{u"DROP TABLE base_usr"_s} << QStringList{u"Table base_usr is missing."_s};
    QTest::newRow("missing view") << QStringList{u"DROP VIEW v_bill_lend_over"_s}
                                  << QStringList{u"View v_bill_lend_over is missing."_s};
    // Rebuilding base_usr with only oid and usr drops py. Exactly one problem is expected: the
    // other columns are still there.
    QTest::newRow("missing column")
        << QStringList{u"DROP TABLE base_usr"_s,
                       u"CREATE TABLE base_usr (oid INTEGER PRIMARY KEY, usr VARCHAR(255))"_s}
        << QStringList{u"Column base_usr.py is missing."_s};
    // The rebuilt view keeps bill_lend.* and ono but leaves out onm, so the check must compare the
    // view's columns as well as its presence.
    QTest::newRow("missing view column")
        << QStringList{u"DROP VIEW v_bill_lend"_s,
                       u"CREATE VIEW v_bill_lend AS SELECT bill_lend.*, base_book.ono AS ono "
                       u"FROM bill_lend LEFT JOIN base_book ON base_book.oid = bill_lend.bookid"_s}
        << QStringList{u"Column v_bill_lend.onm is missing."_s};
    // The views show the table's column, so they are wrong too.
    QTest::newRow("date column of text kind")
        << QStringList{u"DROP TABLE bill_lend"_s,
                       BillLendWith.arg(u"VARCHAR(255)"_s, u"DATETIME"_s)}
        << QStringList{u"Column bill_lend.todt is text of 255 characters"_s,
                       u"Column v_bill_lend.todt is text"_s,
                       u"Column v_bill_lend_over.todt is text"_s,
                       u"Column v_bill_lend_due.todt is text"_s};
    // usr still exists, but as LONGTEXT instead of VARCHAR(255), so only its kind is wrong.
    QTest::newRow("long text where the lists need short text")
        << QStringList{u"DROP TABLE base_usr"_s,
                       u"CREATE TABLE base_usr (oid INTEGER PRIMARY KEY, usr LONGTEXT, "
                       u"py VARCHAR(255))"_s}
        << QStringList{u"Column base_usr.usr is long text"_s};
    // A width is checked in both directions: 300 is too wide here and 20 is too narrow in the next
    // row. Each is one problem naming the width found.
    QTest::newRow("text column wider than the program's")
        << QStringList{u"DROP TABLE base_usr"_s,
                       u"CREATE TABLE base_usr (oid INTEGER PRIMARY KEY, usr VARCHAR(300), "
                       u"py VARCHAR(255))"_s}
        << QStringList{u"Column base_usr.usr is text of 300 characters; the program needs text "
                       u"of 255 characters."_s};
    QTest::newRow("text column narrower than the program's")
        << QStringList{u"DROP TABLE base_usr"_s,
                       u"CREATE TABLE base_usr (oid INTEGER PRIMARY KEY, usr VARCHAR(255), "
                       u"py VARCHAR(20))"_s}
        << QStringList{u"Column base_usr.py is text of 20 characters"_s};
    // status must carry the default 1. Without a default, and with default 2 in the next row, each
    // case is a single problem with its own wording.
    QTest::newRow("status without default")
        << QStringList{u"DROP TABLE base_book"_s, BaseBookWithStatus.arg(u"INTEGER"_s)}
        << QStringList{u"Column base_book.status has no default; it needs the default 1."_s};
    QTest::newRow("status with another default")
        << QStringList{u"DROP TABLE base_book"_s, BaseBookWithStatus.arg(u"INTEGER DEFAULT 2"_s)}
        << QStringList{u"Column base_book.status has the default 2"_s};
    // backdt is the opposite rule: it must have no default at all, so DEFAULT 0 is reported.
    QTest::newRow("return date with a default")
        << QStringList{u"DROP TABLE bill_lend"_s,
                       BillLendWith.arg(u"DATETIME"_s, u"DATETIME DEFAULT 0"_s)}
        << QStringList{u"Column bill_lend.backdt has the default 0; it must have none"_s};
    // py keeps its type and width; only NOT NULL makes it fail.
    QTest::newRow("column refusing null")
        << QStringList{u"DROP TABLE base_usr"_s,
                       u"CREATE TABLE base_usr (oid INTEGER PRIMARY KEY, usr VARCHAR(255), "
                       u"py VARCHAR(255) NOT NULL)"_s}
        << QStringList{u"Column base_usr.py refuses null"_s};
    // The settings row is found by oid 1 alone. Deleting it and moving it to oid 2 (next row) give
    // the same sentence.
    QTest::newRow("no settings row")
        << QStringList{u"DELETE FROM param"_s}
        << QStringList{u"The settings row (oid 1) is missing from table param."_s};
    QTest::newRow("settings row under another key")
        << QStringList{u"UPDATE param SET oid = 2"_s}
        << QStringList{u"The settings row (oid 1) is missing from table param."_s};
    // Dropping base_book gives exactly four problems: the table, plus each view that joins it,
    // which can no longer be read. The count check shows that no separate column problems are
    // added for those views.
    QTest::newRow("view that cannot be read")
        << QStringList{u"DROP TABLE base_book"_s}
        << QStringList{u"Table base_book is missing."_s, u"The view v_bill_lend cannot be read"_s,
                       u"The view v_bill_lend_over cannot be read"_s,
                       u"The view v_bill_lend_due cannot be read"_s};
    // What a version adds is checked from that version on: a file of the first version needs
    // no renewals, a current one does.
    QTest::newRow("renewal table missing") << QStringList{u"DROP TABLE bill_renew"_s}
                                           << QStringList{u"Table bill_renew is missing."_s};
    // With user_version 0, the missing renewal table and due view are not problems. This row has
    // an empty expected list, so any report fails it.
    QTest::newRow("first version without the renewals")
        << QStringList{u"DROP TABLE bill_renew"_s, u"DROP VIEW v_bill_lend_due"_s,
                       u"PRAGMA user_version = 0"_s}
        << QStringList{};
    // An unknown version gives a single problem, and nothing else is checked against it. Per the
    // message, the known range is 0 to 1.
    QTest::newRow("a version this program does not know")
        << QStringList{u"PRAGMA user_version = 2"_s}
        << QStringList{u"The file records schema version 2; this program knows versions 0 to 1."_s};
}

// Each row starts from its own fresh SchemaFile, so damage from one row never reaches the next.
void TestSchemaCheck::damagedFileNamesWhatIsWrong() {
    QFETCH(QStringList, damage);
    QFETCH(QStringList, expected);
    SchemaFile file;
    // Statements run in list order, so a DROP always comes before the CREATE that replaces the
    // object.
    for (const auto& statement : damage)
        file.db.executeNative(statement);

    const auto problems = schema::checkSchema(file.db);
    const QString report = joined(problems);
    // The count is compared first, so an unexpected extra problem fails the row even when every
    // expected text is present.
    QVERIFY2(problems.size() == std::size_t(expected.size()), qPrintable(report));
    for (const auto& text : expected) {
        // Each expected text may match any problem, in any order; the count check above keeps one
        // problem from standing in for two entries.
        const bool named = std::any_of(problems.begin(), problems.end(),
                                       [&](const QString& p) { return p.contains(text); });
        QVERIFY2(named, qPrintable(u"\"%1\" not among:\n%2"_s.arg(text, report)));
    }
}

// A file the record lists refuse to show must never pass the check.
void TestSchemaCheck::textWidthsAsTheRecordListsTakeThem_data() {
    // usrType is the declared type given to bill_lend.usr. listsShowIt says whether both record
    // lists open; checkPasses says whether the schema check reports nothing.
    QTest::addColumn<QString>("usrType");
    QTest::addColumn<bool>("listsShowIt");
    QTest::addColumn<bool>("checkPasses");
    QTest::newRow("the program's width") << u"VARCHAR(255)"_s << true << true;
    QTest::newRow("wider") << u"VARCHAR(256)"_s << false << false;
    QTest::newRow("much wider") << u"VARCHAR(4000)"_s << false << false;
    // The only row where the two flags differ: the lists still open, but the check refuses. No row
    // has the lists refusing while the check passes.
    QTest::newRow("narrower: the program's texts would be cut")
        << u"VARCHAR(100)"_s << true << false;
    // TEXT has no width at all, and is refused by both, like the wider widths.
    QTest::newRow("unlimited text") << u"TEXT"_s << false << false;
}

void TestSchemaCheck::textWidthsAsTheRecordListsTakeThem() {
    QFETCH(QString, usrType);
    QFETCH(bool, listsShowIt);
    QFETCH(bool, checkPasses);
    SchemaFile file;
    file.db.executeNative(u"DROP TABLE bill_lend"_s);
    file.db.executeNative(
        u"CREATE TABLE bill_lend (oid INTEGER PRIMARY KEY, bookid INTEGER, usr %1, "
        u"fromdt DATETIME, todt DATETIME, backdt DATETIME, rem1 VARCHAR(255), "
        u"rem2 VARCHAR(255), odt1 DATETIME, odt2 DATETIME)"_s.arg(usrType));

    // Starts true, and any list that throws DbError on open clears it, so it stays true only when
    // both lists open.
    bool shown = true;
    // Two lists are tried: the view, with withItem true, and the bare table, with withItem false.
    // Each gets the field set lendingFields returns for that flag.
    for (const auto& [view, withItem] :
         {std::pair{u"v_bill_lend"_s, true}, std::pair{u"bill_lend"_s, false}}) {
        platform::Query list(&file.db);
        // The declared fields come from the lending code itself, so whether open() succeeds
        // depends on how those fields meet the file's type for usr.
        list.setDeclaredFields(lending::lendingFields(withItem));
        list.setSql(u"select top 50 * from "_s + view + u" where 1=1"_s);
        try {
            list.open();
        } catch (const platform::DbError&) {
            shown = false;
        }
    }
    QCOMPARE(shown, listsShowIt);
    const auto problems = schema::checkSchema(file.db);
    // problems.empty() must equal checkPasses: the check must stay silent at 255 and speak for
    // every other width in the table.
    QVERIFY2(problems.empty() == checkPasses, qPrintable(joined(problems)));
    // When the check fails, the report must name bill_lend.usr, so the refusal is shown to come
    // from the width under test and not from some other problem.
    if (!checkPasses)
        QVERIFY2(joined(problems).contains(u"Column bill_lend.usr is "_s),
                 qPrintable(joined(problems)));
}

// The rows apply damage to a file already seeded by lendingStateOutOfStep with two items and one
// open lending.
void TestSchemaCheck::lendingStateOutOfStep_data() {
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<QStringList>("expected"); // one problem per entry, containing the text
    // The file holds 论语 (oid 1) lent to 张三 on 2024-06-01 by lending 1, 孟子 (oid 2) free.
    QTest::newRow("in step") << QStringList{} << QStringList{};
    // Setting backdt closes lending 1, while base_book still shows item 1 as lent.
    QTest::newRow("lent without an open lending")
        << QStringList{u"update bill_lend set backdt = 45500 where oid = 1"_s}
        << QStringList{
               u"Item A1 论语 (oid 1) is lent to 张三, but none of its lendings is open."_s};
    // The insert leaves backdt unset, so lending 2 is open against item 2, which is not lent.
    QTest::newRow("open lending of a free item")
        << QStringList{u"insert into bill_lend (oid, bookid, usr, fromdt) values (2, 2, '李四', "
                       u"45444)"_s}
        << QStringList{u"Item A2 孟子 (oid 2) is not lent, but its lending 2 to 李四 has no "
                       u"return date."_s};
    // bookid 9 matches no item in base_book.
    QTest::newRow("open lending of an item that is gone")
        << QStringList{u"insert into bill_lend (oid, bookid, usr, fromdt) values (2, 9, '李四', "
                       u"45444)"_s}
        << QStringList{u"Lending 2 to 李四 has no return date, but its item (oid 9) does not "
                       u"exist."_s};
    // A second open lending for item 1 gives one problem that lists both lending oids, not one
    // problem per lending.
    QTest::newRow("two open lendings")
        << QStringList{u"insert into bill_lend (oid, bookid, usr, fromdt) values (2, 1, '张三', "
                       u"45444)"_s}
        << QStringList{u"Item A1 论语 (oid 1) is lent to 张三 and has 2 open lendings (1, 2)"_s};
    QTest::newRow("lent to someone else")
        << QStringList{u"update base_book set usr = '王五' where oid = 1"_s}
        << QStringList{
               u"Item A1 论语 (oid 1) is lent to 王五, but its open lending 1 names 张三."_s};
    // 45445 is one day after 45444, so the item's date reads 2024-06-02 against the lending's
    // 2024-06-01.
    QTest::newRow("lent on another day")
        << QStringList{u"update base_book set fromdt = 45445 where oid = 1"_s}
        << QStringList{u"Item A1 论语 (oid 1) was lent on 2024-06-02, but its open lending 1 says "
                       u"2024-06-01."_s};
    // Item 2 is seeded with an empty usr and a null fromdt; giving it a date while usr stays empty
    // is the fault.
    QTest::newRow("free item keeping a lend date")
        << QStringList{u"update base_book set fromdt = 45445 where oid = 2"_s}
        << QStringList{u"Item A2 孟子 (oid 2) is not lent, but keeps the lend date 2024-06-02."_s};
    // Three separate faults give exactly three problems: item 1 lent with no open lending, item 2
    // free with an open lending, and lending 3 pointing at the missing item 7.
    QTest::newRow("several at once")
        << QStringList{u"update bill_lend set backdt = 45500 where oid = 1"_s,
                       u"insert into bill_lend (oid, bookid, usr, fromdt) values (2, 2, '李四', "
                       u"45444)"_s,
                       u"insert into bill_lend (oid, bookid, usr, fromdt) values (3, 7, '王五', "
                       u"45444)"_s}
        << QStringList{u"(oid 1) is lent to 张三"_s, u"(oid 2) is not lent"_s, u"Lending 3"_s};
}

// Unlike damagedFileNamesWhatIsWrong, each expected text is looked for in the whole joined report,
// not in a single problem.
void TestSchemaCheck::lendingStateOutOfStep() {
    QFETCH(QStringList, damage);
    QFETCH(QStringList, expected);
    SchemaFile file;
    // 45444 is 2024-06-01 as a day number.
    file.db.executeNative(u"insert into base_book (oid, ono, onm, usr, fromdt) values "
                          u"(1, 'A1', '论语', '张三', 45444), (2, 'A2', '孟子', '', null)"_s);
    // backdt is left out, so lending 1 is open, which item 1's lent state requires.
    file.db.executeNative(u"insert into bill_lend (oid, bookid, usr, fromdt) values "
                          u"(1, 1, '张三', 45444)"_s);
    for (const auto& statement : damage)
        file.db.executeNative(statement);

    // The schema must still pass after the damage, so every row tests the lending state alone and
    // not a structural fault.
    QVERIFY(schema::checkSchema(file.db).empty());
    const auto problems = schema::checkLendingState(file.db);
    const QString report = joined(problems);
    QVERIFY2(problems.size() == std::size_t(expected.size()), qPrintable(report));
    for (const auto& text : expected)
        QVERIFY2(report.contains(text), qPrintable(u"\"%1\" not among:\n%2"_s.arg(text, report)));
}

// QTEST_GUILESS_MAIN gives the test a main() without a GUI application. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSchemaCheck)
#include "tst_schemacheck.moc"
