/*
 * Checks translateStatement, which turns statements of an older SQL dialect into SQLite SQL, in
 * three ways: the exact translated text, the rows that text selects, and the DialectError raised
 * for forms it refuses. initTestCase builds one database of six books and four users that every
 * slot shares. Slots run in declaration order, so the row tests see all four users before
 * deleteByKey removes one.
 */
#include "PlatformFixture.h"
#include "platform/data/DateConv.h"
#include "platform/data/DbError.h"
#include "platform/data/SqlDialect.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace platform;

// The statements of the old dialect: what they become for SQLite, which rows they select on a
// small fixture, and what is refused.
class TestDialect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void translation_data();
    void translation();
    void rows_data();
    void rows();
    void topIsAMaximumWithoutTies();
    void deleteByKey();
    void refused_data();
    void refused();

private:
    // Runs a statement through Query and collects the oid column of every row in result order, so
    // the statement must select oid.
    QList<qint64> oidsOf(const QString& statement);

    // folder_ is declared before connection_, so the connection is destroyed first, while its
    // folder still exists.
    testsupport::TempFolder folder_;
    Connection connection_;
};

namespace {

// Builds a date-time on the given day of the fixture's first month.
QDateTime at(int day, QTime time) {
    return QDateTime(QDate(2026, 1, day), time);
}

} // namespace

void TestDialect::initTestCase() {
    fixture::createDatabase(folder_, connection_);
    {
        // The book dates sit just before, at and after day boundaries, and together with the null
        // and empty user names they give the edges the row tests probe.
        BulkInsert books(connection_, u"base_book"_s,
                         {u"oid"_s, u"ono"_s, u"usr"_s, u"fromdt"_s, u"days"_s, u"status"_s});
        books.add({1, u"A1"_s, u"ab cd"_s, at(30, QTime(23, 59, 59)), 7, 1});
        books.add({2, u"A2"_s, u"Zab"_s, at(31, QTime(0, 0)), 3, 1});
        books.add({3, u"B1"_s, QVariant(), at(31, QTime(12, 0)), 0, 2});
        books.add({4, u"B2"_s, u""_s, at(31, QTime(23, 59, 59)), QVariant(), 1});
        books.add({5, u"C1"_s, QVariant(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)), 1, 1});
        books.add({6, u"C2"_s, QVariant(), QVariant(), 2, 1});
    }
    // The user names and py values contain ab in different cases and positions for the like tests.
    BulkInsert people(connection_, u"base_usr"_s, {u"oid"_s, u"usr"_s, u"py"_s});
    people.add({1, u"Zab"_s, u"x"_s});
    people.add({2, u"Carl"_s, u"ABx"_s});
    people.add({3, u"Dora"_s, u"q"_s});
    people.add({4, u"ab"_s, u""_s});
}

QList<qint64> TestDialect::oidsOf(const QString& statement) {
    Query query(&connection_);
    query.setSql(statement);
    query.open();
    QList<qint64> oids;
    // first, then next until eof, visits every row once.
    for (query.first(); !query.eof(); query.next())
        oids.append(query.fieldByName(u"oid"_s).asInteger());
    return oids;
}

void TestDialect::translation_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("sqlite");
    QTest::newRow("plain") << u"select * from base_usr"_s << u"select * from base_usr"_s;
    // top n becomes a trailing limit, every condition gets explicit parentheses, like gets a
    // backslash escape, and ordering by a text column adds collate pinyin.
    QTest::newRow("catalogue refresh")
        << u"select top 50 * from base_book where 1=1 and ono like '%A1%' and status = 1 "
           "order by ono"_s
        << u"select * from base_book where ((1 = 1) and (ono like '%A1%' escape '\\')) and "
           "(status = 1) order by ono collate pinyin limit 50"_s;
    // and binds tighter than or, so the first two terms are grouped before the or.
    QTest::newRow("and binds tighter than or")
        << u"select top 200 * from base_usr where 1=1 and usr like '%ab%' or py like '%ab%' "
           "order by usr"_s
        << u"select * from base_usr where ((1 = 1) and (usr like '%ab%' escape '\\')) or "
           "(py like '%ab%' escape '\\') order by usr collate pinyin limit 200"_s;
    // Keywords come out in lower case, and comparisons on numeric columns get no collation.
    QTest::newRow("keywords in any case")
        << u"SELECT TOP 5 * FROM bill_lend WHERE backdt IS NULL AND bookid = 7"_s
        << u"select * from bill_lend where (backdt is null) and (bookid = 7) limit 5"_s;
    // The date literal becomes its day number, 46053 for the date alone.
    QTest::newRow("date minus one day")
        << u"select * from base_book where 1=1 and fromdt - 1 < #2026-01-31#"_s
        << u"select * from base_book where (1 = 1) and ((fromdt - 1) < 46053)"_s;
    // With a time the fraction is added, so noon gives 46053.5.
    QTest::newRow("date with time") << u"select * from t where odt1 >= #2026-01-31 12:00:00#"_s
                                    << u"select * from t where odt1 >= 46053.5"_s;
    // The trailing semicolon and whitespace are dropped, asc is dropped as the default, and desc
    // stays after the collation.
    QTest::newRow("column list, order, trailing semicolon")
        << u"select oid, usr from base_usr order by usr desc, oid asc;  \n"_s
        << u"select oid, usr from base_usr order by usr collate pinyin desc, oid"_s;
    QTest::newRow("not, is not null, doubled quote")
        << u"select * from t where not a = 1 or b is not null and c <> 'it''s'"_s
        << u"select * from t where (not (a = 1)) or ((b is not null) and (c <> 'it''s'))"_s;
    // Each unary minus is parenthesised, so '- -2' can never turn into '--'.
    QTest::newRow("minus signs never become a comment")
        << u"select * from t where a = -1 - -2 * 3"_s
        << u"select * from t where a = ((-1) - ((-2) * 3))"_s;
    QTest::newRow("comment, hash and semicolon inside text are text")
        << u"select * from t where usr = 'a#b;--c/*d'"_s
        << u"select * from t where usr = 'a#b;--c/*d'"_s;
    // A NUL character is rebuilt as char(0) joined with ||, so the literal is not cut short at the
    // NUL.
    QTest::newRow("NUL inside text keeps the whole text")
        << u"select * from t where usr = 'a"_s + QChar(u'\0') + u"b'"_s
        << u"select * from t where usr = ('a' || char(0) || 'b')"_s;
    QTest::newRow("delete by key")
        << u"delete from base_usr where oid = 12"_s << u"delete from base_usr where oid = 12"_s;
}

void TestDialect::translation() {
    QFETCH(QString, statement);
    QFETCH(QString, sqlite);
    // Translated for the open file, which knows which columns hold text.
    QCOMPARE(translateStatement(statement, connection_).sql, sqlite);
}

void TestDialect::rows_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QList<qint64>>("oids");
    // base_book fromdt: 1 = 30 Jan 23:59:59, 2 = 31 Jan 00:00, 3 = 31 Jan 12:00,
    // 4 = 31 Jan 23:59:59, 5 = 1 Feb 00:00, 6 = null.
    QTest::newRow("to-date includes the whole last day")
        << u"select * from base_book where 1=1 and fromdt - 1 < #2026-01-31# order by oid"_s
        << QList<qint64>{1, 2, 3, 4};
    // Together with fromdt >= the same day, it selects exactly that day, so row 1 from the day
    // before drops out.
    QTest::newRow("from and to the same day")
        << u"select * from base_book where fromdt >= #2026-01-31# and fromdt - 1 < #2026-01-31#"
           " order by oid"_s
        << QList<qint64>{2, 3, 4};
    // A date alone means midnight, so equality matches only oid 2.
    QTest::newRow("a date alone matches midnight only")
        << u"select * from base_book where fromdt = #2026-01-31#"_s << QList<qint64>{2};
    QTest::newRow("a date with time")
        << u"select * from base_book where fromdt = #2026-01-31 12:00:00#"_s << QList<qint64>{3};
    QTest::newRow("top with descending order")
        << u"select top 2 * from base_book order by oid desc"_s << QList<qint64>{6, 5};
    // Users 1 and 4 match ab in usr, and user 2 matches ABx in py because like ignores case.
    // Ordering by usr gives ab, Carl, Zab.
    QTest::newRow("borrower list")
        << u"select top 200 * from base_usr where 1=1 and usr like '%ab%' or py like '%ab%' "
           "order by usr"_s
        << QList<qint64>{4, 2, 1};
    // 1=0 makes the and-group false, yet the or still matches py ABx, oid 2, because and binds
    // first.
    QTest::newRow("and before or: a false first term leaves the or")
        << u"select * from base_usr where 1=0 and usr like '%ab%' or py like '%ab%'"_s
        << QList<qint64>{2};
    QTest::newRow("is null") << u"select * from base_book where usr is null order by oid"_s
                             << QList<qint64>{3, 5, 6};
    // The empty user name of oid 4 counts as not null.
    QTest::newRow("is not null, empty text is not null")
        << u"select * from base_book where usr is not null order by oid"_s
        << QList<qint64>{1, 2, 4};
    QTest::newRow("equal to empty text")
        << u"select * from base_book where usr = ''"_s << QList<qint64>{4};
    // like ignores case, so 'a%' matches A1 and A2, which descending ono puts as 2, 1.
    QTest::newRow("not, like ignoring case, order desc")
        << u"select * from base_book where not status = 2 and ono like 'a%' order by ono desc"_s
        << QList<qint64>{2, 1};
    // The ono values not ending in 1 are A2, B2 and C2.
    QTest::newRow("not like") << u"select * from base_book where ono not like '%1' order by oid"_s
                              << QList<qint64>{2, 4, 6};
    // days * 2 + 1 = 7 needs days = 3, which is oid 2; oid 4's null days never matches.
    QTest::newRow("arithmetic precedence")
        << u"select * from base_book where days * 2 + 1 = 7"_s << QList<qint64>{2};
    // oid / 2 = 1.5 holds only if division keeps the fraction, for oid 3; integer division would
    // match nothing.
    QTest::newRow("division is not integer division")
        << u"select * from base_book where oid / 2 = 1.5"_s << QList<qint64>{3};
    QTest::newRow("status filter")
        << u"select top 50 * from base_book where 1=1 and status = 2 order by ono"_s
        << QList<qint64>{3};
}

void TestDialect::rows() {
    QFETCH(QString, statement);
    QFETCH(QList<qint64>, oids);
    QCOMPARE(oidsOf(statement), oids);
}

void TestDialect::topIsAMaximumWithoutTies() {
    // Five rows share status 1; "top 2" gives two of them, not every row tied with the second.
    const TranslatedStatement translated =
        translateStatement(u"select top 2 * from base_book order by status"_s);
    // The parsed top count is exposed on the result alongside the limit in the SQL, and the row
    // check shows there are no ties.
    QCOMPARE(translated.top, 2);
    QCOMPARE(oidsOf(u"select top 2 * from base_book order by status"_s).size(), 2);
}

void TestDialect::deleteByKey() {
    Query share(&connection_);
    share.setSql(u"delete from base_usr where oid = 3"_s);
    // execSql returns the number of rows removed: one the first time, zero when the same delete
    // runs again.
    QCOMPARE(share.execSql(), 1);
    QCOMPARE(oidsOf(u"select * from base_usr order by oid"_s), (QList<qint64>{1, 2, 4}));
    QCOMPARE(share.execSql(), 0);
    share.setSql(u"select * from base_usr"_s);
    // execSql throws when given a select.
    QVERIFY_THROWS_EXCEPTION(DbError, share.execSql());
}

void TestDialect::refused_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("named");
    // Only one statement is allowed, and even a comment after the semicolon counts as a second.
    QTest::newRow("second statement")
        << u"select * from base_usr; delete from base_usr where 1=1"_s << u"second statement"_s;
    QTest::newRow("comment after semicolon")
        << u"select * from base_usr; -- done"_s << u"second statement"_s;
    QTest::newRow("line comment") << u"select * from base_usr where oid = 1 -- x"_s
                                  << u"comment '--'"_s;
    QTest::newRow("block comment") << u"select * /* all */ from base_usr"_s << u"comment '/*'"_s;
    // Function calls, sub-selects, in, joins, grouping, having and limit are refused, and the
    // message names the construct found.
    QTest::newRow("function in select list")
        << u"select count(*) from base_usr"_s << u"function call 'count('"_s;
    QTest::newRow("function in condition")
        << u"select * from base_usr where len(usr) > 1"_s << u"function call 'len('"_s;
    QTest::newRow("sub-select") << u"select * from base_usr where oid = (select 1 from t)"_s
                                << u"sub-select"_s;
    QTest::newRow("in") << u"select * from base_usr where oid in (1, 2)"_s << u"operator 'in'"_s;
    QTest::newRow("update") << u"update base_usr set usr = 'x' where oid = 1"_s
                            << u"statement kind 'update'"_s;
    QTest::newRow("insert") << u"insert into base_usr (usr) values ('x')"_s
                            << u"statement kind 'insert'"_s;
    QTest::newRow("drop") << u"drop table base_usr"_s << u"statement kind 'drop'"_s;
    QTest::newRow("pragma") << u"PRAGMA key = 'x'"_s << u"statement kind 'pragma'"_s;
    QTest::newRow("attach") << u"attach database 'x' as y"_s << u"statement kind 'attach'"_s;
    QTest::newRow("delete without where") << u"delete from base_usr"_s << u"expected 'where'"_s;
    QTest::newRow("union") << u"select * from base_usr union select * from base_book"_s
                           << u"'union'"_s;
    QTest::newRow("join") << u"select * from base_usr join base_book"_s << u"'join'"_s;
    // A comma between tables is reported as a join.
    QTest::newRow("two tables") << u"select * from base_usr, base_book"_s << u"join"_s;
    QTest::newRow("group by") << u"select usr from base_usr group by usr"_s << u"'group by'"_s;
    QTest::newRow("having") << u"select * from base_usr where 1=1 having 1"_s << u"'having'"_s;
    QTest::newRow("limit") << u"select * from base_usr limit 5"_s << u"'limit'"_s;
    QTest::newRow("bracketed name")
        << u"select * from [base_usr]"_s << u"bracketed name [base_usr]"_s;
    QTest::newRow("double-quoted name")
        << u"select * from \"base_usr\""_s << u"double-quoted name \"base_usr\""_s;
    QTest::newRow("unterminated text")
        << u"select * from base_usr where usr = 'abc"_s << u"unterminated text literal"_s;
    QTest::newRow("unterminated date") << u"select * from base_book where fromdt = #2026-01-31"_s
                                       << u"unterminated date literal"_s;
    QTest::newRow("date in another format")
        << u"select * from base_book where fromdt = #31.01.2026#"_s
        << u"date literal #31.01.2026#"_s;
    QTest::newRow("impossible date") << u"select * from base_book where fromdt = #2026-02-30#"_s
                                     << u"date literal #2026-02-30#"_s;
    // Parameter marks and || are unknown characters in the input dialect, even though the
    // translator itself emits || for text holding NUL.
    QTest::newRow("parameter mark")
        << u"select * from base_usr where usr = ?"_s << u"unknown character '?'"_s;
    QTest::newRow("concatenation")
        << u"select * from base_usr where usr = 'a' || 'b'"_s << u"unknown character '|'"_s;
    // top needs a whole number greater than zero.
    QTest::newRow("top zero") << u"select top 0 * from base_usr"_s
                              << u"'top' without a positive integer"_s;
    QTest::newRow("top without number")
        << u"select top * from base_usr"_s << u"'top' without a positive integer"_s;
    QTest::newRow("top with decimals")
        << u"select top 1.5 * from base_usr"_s << u"'top' without a positive integer"_s;
    // Names that are reserved words in the engine are refused rather than quoted.
    QTest::newRow("engine keyword as name")
        << u"select * from base_usr where key = 1"_s << u"reserved word 'key'"_s;
    // null may appear only in is null or is not null.
    QTest::newRow("null outside is null")
        << u"select * from base_usr where usr = null"_s << u"'null' outside 'is null'"_s;
    QTest::newRow("empty") << u"   "_s << u"empty statement"_s;
}

void TestDialect::refused() {
    QFETCH(QString, statement);
    QFETCH(QString, named);
    try {
        translateStatement(statement);
        QFAIL("the statement was accepted");
    } catch (const DialectError& e) {
        // Only a substring of the message is checked, so the wording around the named part may
        // change.
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
    }
    // A query refuses it the same way when it opens, and stays closed.
    Query query(&connection_);
    query.setSql(statement);
    // Query applies the same translation when it opens, so it throws the same error type and stays
    // inactive.
    QVERIFY_THROWS_EXCEPTION(DialectError, query.open());
    QVERIFY(!query.active());
}

// Runs the slots in declaration order with a GUI-less application object.
QTEST_GUILESS_MAIN(TestDialect)
#include "test_dialect.moc"
