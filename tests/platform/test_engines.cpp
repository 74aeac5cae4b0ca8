// One table of dialect cases and conversions, run against the encrypted file and a real
// PostgreSQL server with the same schema and rows: a case that gives one answer on one engine
// and another on the other fails.
#include "platform/data/Collation.h"
#include "platform/data/DateConv.h"
#include "platform/data/DbError.h"
#include "platform/data/SqlQuote.h"
#include "schema/Schema.h"
#include "schema/SchemaCheck.h"
#include "support/PgServer.h"
#include "support/TestSupport.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <array>
#include <functional>

using namespace Qt::StringLiterals;
using namespace platform;

class TestEngines : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void engineChosenByConnectionString();
    void schemaOnBothEngines();
    void rows_data();
    void rows();
    void deleteByKey();
    void refusedAlike_data();
    void refusedAlike();
    void nullReadings();
    void emptyTextAndEmptyDate();
    void textCutToColumnLength();
    void editOnEmptyResultStartsNewRow();
    void postedRowGetsItsOid();
    void declaredFields_data();
    void declaredFields();
    void datesRoundTrip();
    void transactionRollsBack();
    void bulkInsertIsAllOrNothing();
    void countAndSchemaVersion();
    void gridOrderAgreesWithOrderBy();
    void plainAsciiOrderAgreesWithTheCollator();
    void savesOfOneItemTakeTurns();
    void serverFailuresAreClear();
    void serverGoneAndBack(); // last: restarts the server

private:
    // Runs check on the file and on the server, naming the engine in any failure.
    void onBoth(const std::function<void(Connection&)>& check);
    QList<qint64> oidsOf(Connection& c, const QString& statement);
    void fill(Connection& c);

    testsupport::TempFolder folder_;
    Connection file_;
    Connection server_;
};

namespace {

QDateTime at(int day, QTime time) {
    return QDateTime(QDate(2026, 1, day), time);
}

const char* engineName(const Connection& c) {
    return c.isServer() ? "server" : "file";
}

} // namespace

void TestEngines::onBoth(const std::function<void(Connection&)>& check) {
    for (Connection* c : {&file_, &server_}) {
        check(*c);
        if (QTest::currentTestFailed()) {
            qWarning("failed on the %s", engineName(*c));
            return;
        }
    }
}

void TestEngines::fill(Connection& c) {
    Transaction unit(c);
    {
        BulkInsert books(
            c, u"base_book"_s,
            {u"oid"_s, u"ono"_s, u"onm"_s, u"usr"_s, u"fromdt"_s, u"days"_s, u"status"_s});
        books.add({1, u"A1"_s, u"三国演义"_s, u"ab cd"_s, at(30, QTime(23, 59, 59)), 7, 1});
        books.add({2, u"A2"_s, u"Red 100%"_s, u"Zab"_s, at(31, QTime(0, 0)), 3, 1});
        books.add({3, u"B1"_s, u"Red 1000"_s, QVariant(), at(31, QTime(12, 0)), 0, 2});
        books.add({4, u"B2"_s, u"a_b"_s, u""_s, at(31, QTime(23, 59, 59)), QVariant(), 1});
        books.add(
            {5, u"C1"_s, u"axb"_s, QVariant(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)), 1, 1});
        books.add({6, u"C2"_s, u"[x]"_s, QVariant(), QVariant(), 2, 1});
        books.add({7, u"c3"_s, u"ÄRGER"_s, u"O'Brien"_s, QVariant(), 2, 1});
    }
    BulkInsert people(c, u"base_usr"_s, {u"oid"_s, u"usr"_s, u"py"_s});
    people.add({1, u"张三"_s, u"zs"_s});
    people.add({2, u"王五"_s, u"ww"_s});
    people.add({3, u"阿明"_s, u"am"_s});
    people.add({4, u"李四"_s, u"ls"_s});
    people.add({5, u"bob"_s, u"b"_s});
    people.add({6, u"Anna"_s, u"a"_s});
    unit.commit();
}

void TestEngines::initTestCase() {
    testsupport::PgServer& server = testsupport::sharedServer();
    QVERIFY2(server.running(), qPrintable(server.error()));
    const QString url = server.createDatabase(u"engines"_s);
    QVERIFY2(!url.isEmpty(), qPrintable(server.error()));

    file_.setConnectionString(connectionStringFor(folder_.path(u"tolvane.dll"_s), u"pw"_s));
    file_.create();
    server_.setConnectionString(url);
    server_.create();
    for (Connection* c : {&file_, &server_}) {
        Transaction unit(*c);
        schema::createSchema(*c, schema::defaultCompanyName(), schema::defaultItemKind());
        unit.commit();
        fill(*c);
    }
}

void TestEngines::engineChosenByConnectionString() {
    Connection c;
    c.setConnectionString(u"postgresql://desk1:secret@lending-server/lending?sslmode=require"_s);
    QVERIFY(c.isServer());
    QCOMPARE(c.dataSource(), u"postgresql://desk1@lending-server/lending?sslmode=require"_s);
    QVERIFY(c.databasePassword().isEmpty());
    c.setConnectionString(u"postgres://h/db?password=secret&sslmode=disable"_s);
    QVERIFY(c.isServer());
    QVERIFY(!c.dataSource().contains(u"secret"_s));
    c.setConnectionString(connectionStringFor(u"/x/tolvane.dll"_s, u"pw"_s));
    QVERIFY(!c.isServer());
    QCOMPARE(c.dataSource(), u"/x/tolvane.dll"_s);
    QVERIFY(file_.isOpen() && !file_.isServer());
    QVERIFY(server_.isOpen() && server_.isServer());
}

void TestEngines::schemaOnBothEngines() {
    onBoth([](Connection& c) {
        const std::vector<QString> problems = schema::checkSchema(c);
        QVERIFY2(problems.empty(),
                 qPrintable(QStringList(problems.begin(), problems.end()).join(u'\n')));
        QCOMPARE(c.objectNames(u"view"_s),
                 (QStringList{u"v_bill_lend"_s, u"v_bill_lend_due"_s, u"v_bill_lend_over"_s}));
        QVERIFY(c.objectNames(u"index"_s).contains(u"ix_base_usr_usr"_s));
        QCOMPARE(c.integrityCheck(), u"ok"_s);
    });
    // The server stores its natural types, for reports and other tools.
    const std::vector<ColumnInfo> columns = server_.columnsOf(u"bill_lend"_s);
    QStringList types;
    for (const ColumnInfo& column : columns)
        types.append(column.name + u' ' + column.declaredType);
    QVERIFY2(types.contains(u"fromdt timestamp without time zone"_s), qPrintable(types.join(u',')));
    QVERIFY(types.contains(u"usr character varying(255)"_s));
    QVERIFY(types.contains(u"oid integer"_s));
    QCOMPARE(server_
                 .nativeValue(u"select is_identity from information_schema.columns where "
                              "table_name = 'bill_lend' and column_name = 'oid'"_s)
                 .toString(),
             u"YES"_s);
}

QList<qint64> TestEngines::oidsOf(Connection& c, const QString& statement) {
    Query q(&c);
    q.setSql(statement);
    q.open();
    QList<qint64> oids;
    for (q.first(); !q.eof(); q.next())
        oids.append(q.fieldByName(u"oid"_s).asInteger());
    return oids;
}

void TestEngines::rows_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QList<qint64>>("oids");

    const QString books = u"select * from base_book"_s;
    QTest::newRow("top N") << u"select top 2 * from base_book order by oid desc"_s
                           << QList<qint64>{7, 6};
    QTest::newRow("date literal") << books + u" where fromdt = #2026-01-31# order by oid"_s
                                  << QList<qint64>{2};
    QTest::newRow("date-time literal")
        << books + u" where fromdt >= #2026-01-31 12:00:00# order by oid"_s
        << QList<qint64>{3, 4, 5};
    QTest::newRow("minus 1 takes the whole last day")
        << books + u" where fromdt - 1 < #2026-01-31# order by oid"_s << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("from and to a day")
        << books + u" where fromdt >= #2026-01-31# and fromdt - 1 < #2026-01-31# order by oid"_s
        << QList<qint64>{2, 3, 4};
    QTest::newRow("number arithmetic")
        << books + u" where days - 1 > 2 order by oid"_s << QList<qint64>{1};
    QTest::newRow("like ignores case")
        << books + u" where usr like '%AB%' order by oid"_s << QList<qint64>{1, 2};
    QTest::newRow("like ignores case beyond ASCII")
        << books + u" where onm like '%ärg%' order by oid"_s << QList<qint64>{7};
    QTest::newRow("like _ is any one character")
        << books + u" where onm like 'a_b' order by oid"_s << QList<qint64>{4, 5};
    QTest::newRow("not like") << books + u" where onm not like 'a%' order by oid"_s
                              << QList<qint64>{1, 2, 3, 6, 7};
    QTest::newRow("quoted % is itself")
        << books + u" where onm like '%"_s + sqlLikeBody(u"100%") + u"%' order by oid"_s
        << QList<qint64>{2};
    QTest::newRow("quoted _ is itself")
        << books + u" where onm like '%"_s + sqlLikeBody(u"_") + u"%' order by oid"_s
        << QList<qint64>{4};
    QTest::newRow("quoted [ is itself")
        << books + u" where onm like '%"_s + sqlLikeBody(u"[x]") + u"%' order by oid"_s
        << QList<qint64>{6};
    QTest::newRow("quoted backslash and quote")
        << books + u" where usr like '%"_s + sqlLikeBody(u"o'b") + u"%' order by oid"_s
        << QList<qint64>{7};
    QTest::newRow("is null") << books + u" where usr is null order by oid"_s
                             << QList<qint64>{3, 5, 6};
    QTest::newRow("is not null, empty text is not null")
        << books + u" where usr is not null order by oid"_s << QList<qint64>{1, 2, 4, 7};
    QTest::newRow("and before or")
        << books + u" where status = 2 and usr is null or oid = 1 order by oid"_s
        << QList<qint64>{1, 3};
    QTest::newRow("not and parentheses")
        << books + u" where not (status = 1 or days is null) order by oid"_s << QList<qint64>{3};
    // Chinese names by pinyin, before Latin letters, as the collator for Chinese has them.
    QTest::newRow("names in pinyin order")
        << u"select * from base_usr order by usr"_s << QList<qint64>{3, 4, 2, 1, 6, 5};
    QTest::newRow("names in pinyin order, descending")
        << u"select * from base_usr order by usr desc"_s << QList<qint64>{5, 6, 1, 2, 4, 3};
    QTest::newRow("item numbers without regard to case")
        << u"select * from base_book order by ono desc, oid"_s
        << QList<qint64>{7, 6, 5, 4, 3, 2, 1};
    QTest::newRow("numbers order as numbers")
        << u"select * from base_book where days is not null order by days, oid"_s
        << QList<qint64>{3, 5, 6, 7, 2, 1};
    QTest::newRow("view with its condition")
        << u"select * from v_bill_lend order by oid"_s << QList<qint64>{};
    QTest::newRow("quote inside a literal")
        << books + u" where usr = 'O''Brien'"_s << QList<qint64>{7};
}

void TestEngines::rows() {
    QFETCH(QString, statement);
    QFETCH(QList<qint64>, oids);
    onBoth([&](Connection& c) { QCOMPARE(oidsOf(c, statement), oids); });
}

void TestEngines::deleteByKey() {
    onBoth([&](Connection& c) {
        Query insert(&c);
        insert.setSql(u"select * from base_usr where oid = -1"_s);
        insert.open();
        insert.append();
        insert.fieldByName(u"usr"_s).setAsString(u"gone soon"_s);
        insert.post();
        const qint64 key = insert.fieldByName(u"oid"_s).asInteger();
        Query del(&c);
        del.setSql(u"delete from base_usr where oid = %1"_s.arg(key));
        QCOMPARE(del.execSql(), 1);
        QCOMPARE(del.execSql(), 0);
        QCOMPARE(oidsOf(c, u"select * from base_usr where usr = 'gone soon'"_s), QList<qint64>{});
    });
}

void TestEngines::refusedAlike_data() {
    QTest::addColumn<QString>("statement");
    QTest::newRow("function") << u"select count(*) from base_usr"_s;
    QTest::newRow("update") << u"update base_usr set usr = 'x'"_s;
    QTest::newRow("two statements") << u"select * from base_usr; delete from base_usr"_s;
    QTest::newRow("comment") << u"select * from base_usr -- all"_s;
    QTest::newRow("sub-select") << u"select * from base_usr where oid in (select 1)"_s;
    QTest::newRow("unknown column") << u"select * from base_usr where nosuch = 1"_s;
    QTest::newRow("unknown table") << u"select * from nosuch"_s;
}

void TestEngines::refusedAlike() {
    QFETCH(QString, statement);
    QStringList messages;
    for (Connection* c : {&file_, &server_}) {
        Query q(c);
        q.setSql(statement);
        try {
            q.open();
            QFAIL(qPrintable(u"accepted on the %1"_s.arg(QString::fromLatin1(engineName(*c)))));
        } catch (const DialectError& error) {
            messages.append(u"dialect: "_s + error.message());
        } catch (const DbError& error) {
            messages.append(u"engine"_s); // the engines' own words differ; both refuse
            Q_UNUSED(error);
        }
        QVERIFY(c->isOpen());
        QVERIFY(!c->inTransaction());
    }
    QCOMPARE(messages[1], messages[0]);
}

void TestEngines::nullReadings() {
    onBoth([&](Connection& c) {
        Query q(&c);
        q.setSql(u"select * from base_book where oid = 6"_s);
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QVERIFY(q.fieldByName(u"usr"_s).isNull());
        QCOMPARE(q.fieldByName(u"usr"_s).asString(), QString());
        QVERIFY(q.fieldByName(u"fromdt"_s).isNull());
        QCOMPARE(q.fieldByName(u"fromdt"_s).asDateTime(), zeroDateTime());
        QCOMPARE(q.fieldByName(u"fromdt"_s).asString(), QString());
        QCOMPARE(q.fieldByName(u"days"_s).asInteger(), 2);
        QVERIFY(q.fieldByName(u"remark"_s).isNull());
        QCOMPARE(q.fieldByName(u"remark"_s).asInteger(), 0);
        QCOMPARE(q.fieldByName(u"status"_s).asInteger(), 1);
        QCOMPARE(q.fieldByName(u"oid"_s).kind(), FieldKind::AutoNumber);
        QCOMPARE(q.fieldByName(u"usr"_s).kind(), FieldKind::Text);
        QCOMPARE(q.fieldByName(u"usr"_s).size(), 255);
        QCOMPARE(q.fieldByName(u"remark"_s).kind(), FieldKind::LongText);
        QCOMPARE(q.fieldByName(u"fromdt"_s).kind(), FieldKind::DateTime);
        QCOMPARE(q.fieldByName(u"days"_s).kind(), FieldKind::Integer);
    });
}

void TestEngines::emptyTextAndEmptyDate() {
    onBoth([&](Connection& c) {
        Query q(&c);
        q.setSql(u"select * from bill_lend where oid = -1"_s);
        q.open();
        q.append();
        q.fieldByName(u"usr"_s).setAsString(QString());
        q.fieldByName(u"rem1"_s).setAsString(QString());
        q.fieldByName(u"fromdt"_s).setAsString(QString());
        q.fieldByName(u"todt"_s).setAsString(u"2026-02-03"_s);
        q.post();
        const qint64 key = q.fieldByName(u"oid"_s).asInteger();
        Query back(&c);
        back.setSql(u"select * from bill_lend where oid = %1"_s.arg(key));
        back.open();
        QVERIFY(!back.fieldByName(u"usr"_s).isNull());
        QCOMPARE(back.fieldByName(u"usr"_s).asString(), QString());
        QVERIFY(!back.fieldByName(u"rem1"_s).isNull());
        QVERIFY(back.fieldByName(u"fromdt"_s).isNull());
        QVERIFY(back.fieldByName(u"backdt"_s).isNull()); // never written: no default
        QCOMPARE(back.fieldByName(u"todt"_s).asDateTime(),
                 QDateTime(QDate(2026, 2, 3), QTime(0, 0)));
        QCOMPARE(oidsOf(c, u"select * from bill_lend where usr = '' and fromdt is null"_s),
                 QList<qint64>{key});
    });
}

void TestEngines::textCutToColumnLength() {
    onBoth([&](Connection& c) {
        const QString name = QString(254, u'名') + u"😀"_s; // the emoji would be split
        Query q(&c);
        q.setSql(u"select oid, usr, remark from base_book where oid = -1"_s);
        q.open();
        q.append();
        q.fieldByName(u"usr"_s).setAsString(name);
        q.fieldByName(u"remark"_s).setAsString(QString(1000, u'x'));
        q.post();
        QCOMPARE(q.fieldByName(u"usr"_s).asString(), QString(254, u'名'));
        QCOMPARE(q.fieldByName(u"remark"_s).asString().size(), 1000);
        QVERIFY(q.fieldByName(u"oid"_s).asInteger() > 7);
    });
}

void TestEngines::editOnEmptyResultStartsNewRow() {
    onBoth([&](Connection& c) {
        Query q(&c);
        q.setSql(u"select * from base_usr where usr = 'nobody yet'"_s);
        q.open();
        QCOMPARE(q.recordCount(), 0);
        q.edit();
        QCOMPARE(q.state(), Query::State::Insert);
        q.fieldByName(u"usr"_s).setAsString(u"nobody yet"_s);
        q.post();
        q.open();
        QCOMPARE(q.recordCount(), 1);
        q.edit();
        QCOMPARE(q.state(), Query::State::Edit);
        q.fieldByName(u"py"_s).setAsString(u"nby"_s);
        q.post();
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldByName(u"py"_s).asString(), u"nby"_s);
    });
}

void TestEngines::postedRowGetsItsOid() {
    onBoth([&](Connection& c) {
        Query q(&c);
        q.setSql(u"select * from base_book where oid = -1"_s);
        q.open();
        q.append();
        q.fieldByName(u"ono"_s).setAsString(u"NEW-1"_s);
        q.post();
        const qint64 key = q.fieldByName(u"oid"_s).asInteger();
        // Past the keys the rows came with; the default fills status.
        QVERIFY2(key > 7, qPrintable(QString::number(key)));
        QCOMPARE(q.fieldByName(u"status"_s).asInteger(), 1);
        QCOMPARE(c.nativeValue(u"select max(oid) from base_book"_s).toLongLong(), key);
    });
}

void TestEngines::declaredFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("matching text") << u"usr"_s << int(FieldKind::Text) << true;
    QTest::newRow("matching date") << u"fromdt"_s << int(FieldKind::DateTime) << true;
    QTest::newRow("matching key") << u"oid"_s << int(FieldKind::Integer) << true;
    QTest::newRow("missing") << u"nosuch"_s << int(FieldKind::Text) << false;
    QTest::newRow("text is no date") << u"usr"_s << int(FieldKind::DateTime) << false;
    QTest::newRow("long text is no short text") << u"remark"_s << int(FieldKind::Text) << false;
    QTest::newRow("date is no number") << u"fromdt"_s << int(FieldKind::Integer) << false;
}

void TestEngines::declaredFields() {
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(bool, accepted);
    QStringList messages;
    for (Connection* c : {&file_, &server_}) {
        Query q(c);
        q.setSql(u"select * from base_book"_s);
        q.setDeclaredFields(
            {FieldDef{name, FieldKind(kind), kind == int(FieldKind::Text) ? 255 : 0}});
        try {
            q.open();
            messages.append(u"accepted"_s);
        } catch (const DbError& error) {
            messages.append(error.message());
        }
    }
    QCOMPARE(messages[1], messages[0]);
    QCOMPARE(messages[0] == u"accepted", accepted);
}

void TestEngines::datesRoundTrip() {
    onBoth([&](Connection& c) {
        const QDateTime stamp(QDate(2026, 11, 5), QTime(10, 20, 30));
        Query q(&c);
        q.setSql(u"select * from bill_lend where oid = -1"_s);
        q.open();
        q.append();
        q.fieldByName(u"fromdt"_s).setAsDateTime(stamp);
        q.fieldByName(u"odt1"_s).setAsDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
        q.fieldByName(u"rem1"_s).setAsString(u"round trip"_s);
        q.post();
        QCOMPARE(q.fieldByName(u"fromdt"_s).asDateTime(), stamp);
        QCOMPARE(q.fieldByName(u"fromdt"_s).asString(), u"2026-11-05 10:20:30"_s);
        const QString where = u"select * from bill_lend where rem1 = 'round trip' and "_s;
        QCOMPARE(
            oidsOf(c, where + u"fromdt >= #2026-11-05# and fromdt - 1 < #2026-11-05#"_s).size(), 1);
        QCOMPARE(oidsOf(c, where + u"fromdt > #2026-11-05 10:20:30#"_s).size(), 0);
        QCOMPARE(oidsOf(c, where + u"odt1 = #1900-01-01#"_s).size(), 1);
    });
}

void TestEngines::transactionRollsBack() {
    onBoth([&](Connection& c) {
        {
            Transaction unit(c);
            QVERIFY(c.inTransaction());
            Query q(&c);
            q.setSql(u"delete from base_usr where oid = 1"_s);
            QCOMPARE(q.execSql(), 1);
        } // not committed
        QVERIFY(!c.inTransaction());
        QCOMPARE(oidsOf(c, u"select * from base_usr where oid = 1"_s), QList<qint64>{1});
    });
}

void TestEngines::bulkInsertIsAllOrNothing() {
    // Thousands of rows in one transaction, as a copy or an import writes them: a row the table
    // refuses leaves none of them stored, wherever among the rows it comes; the rows stored are
    // stored as given, and the next key the engine gives lies past them.
    onBoth([&](Connection& c) {
        const QStringList columns = {u"oid"_s, u"usr"_s, u"py"_s};
        const auto addPeople = [](BulkInsert& people, int from, int count) {
            for (int oid = from; oid < from + count; ++oid)
                people.add({oid, u"读者%1 \"O'Brien\""_s.arg(oid),
                            oid % 2 ? QVariant() : QVariant(u"dz"_s)});
        };
        const QString added = u"select * from base_usr where oid >= 1000"_s;
        // The refused row among the first ones, or the last row of all, given just before the
        // writer is closed and the transaction committed.
        for (const bool last : {false, true}) {
            try {
                Transaction unit(c);
                {
                    BulkInsert people(c, u"base_usr"_s, columns);
                    addPeople(people, 1000, last ? 2500 : 1500);
                    people.add({1, u"a key already taken"_s, QVariant()});
                    if (!last)
                        addPeople(people, 2500, 1000);
                }
                unit.commit();
                QFAIL(last ? "a last row with a key already taken passed for a commit"
                           : "a row with a key already taken passed for a commit");
            } catch (const DbError& error) {
                QVERIFY2(!error.message().isEmpty(), "refused without a reason");
            }
            QVERIFY(!c.inTransaction());
            QCOMPARE(countRows(c, added), 0);
        }

        {
            Transaction unit(c);
            {
                BulkInsert people(c, u"base_usr"_s, columns);
                addPeople(people, 1000, 2500);
            }
            unit.commit();
        }
        QCOMPARE(countRows(c, added), 2500);
        QCOMPARE(c.nativeValue(u"select usr from base_usr where oid = 3499"_s).toString(),
                 u"读者3499 \"O'Brien\""_s);
        QVERIFY(c.nativeValue(u"select py from base_usr where oid = 3499"_s).isNull());
        QCOMPARE(c.nativeValue(u"select py from base_usr where oid = 3498"_s).toString(), u"dz"_s);
        c.executeNative(u"insert into base_usr (usr) values ('after the copy')"_s);
        QVERIFY(
            c.nativeValue(u"select oid from base_usr where usr = 'after the copy'"_s).toLongLong() >
            3499);
        c.executeNative(u"delete from base_usr where oid >= 1000"_s);
    });
}

void TestEngines::countAndSchemaVersion() {
    onBoth([&](Connection& c) {
        QCOMPARE(countRows(c, u"select * from base_book where usr is null and oid < 8"_s), 3);
        QCOMPARE(countRows(c, u"select top 2 * from base_usr order by usr"_s), 2);
        QCOMPARE(c.schemaVersion(), schema::CurrentVersion);
        c.setSchemaVersion(3);
        QCOMPARE(c.schemaVersion(), 3);
        c.setSchemaVersion(schema::CurrentVersion);
    });
}

void TestEngines::gridOrderAgreesWithOrderBy() {
    // A click on a grid header sorts the rows read with Query::compare: the same order as the
    // engines' order by, Chinese names by pinyin and Latin ones without regard to case.
    onBoth([&](Connection& c) {
        Query q(&c);
        q.setSql(u"select * from base_usr where oid <= 6 order by oid"_s);
        q.open();
        const int column = q.fieldIndex(u"usr"_s);
        QList<int> rows;
        for (int r = 0; r < q.recordCount(); ++r)
            rows.append(r);
        std::sort(rows.begin(), rows.end(),
                  [&](int a, int b) { return q.compare(column, a, b) < 0; });
        QList<qint64> sorted;
        for (const int r : rows)
            sorted.append(q.value(r, q.fieldIndex(u"oid"_s)).toLongLong());
        QCOMPARE(sorted, oidsOf(c, u"select * from base_usr where oid <= 6 order by usr"_s));
        QVERIFY(q.compare(column, 0, 0) == 0);
    });
}

void TestEngines::plainAsciiOrderAgreesWithTheCollator() {
    // Two plain ASCII texts are compared without the collator, for speed; the order must be
    // the collator's, or sorting a mix of ASCII and Chinese texts would not be consistent.
    const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    const QString alphabet = u"aAbBzZ019 -"_s;
    QRandomGenerator random(14);
    for (int i = 0; i < 5000; ++i) {
        QString a, b;
        for (int n = int(random.bounded(4)); n >= 0; --n)
            a.append(alphabet[random.bounded(alphabet.size())]);
        for (int n = int(random.bounded(4)); n >= 0; --n)
            b.append(alphabet[random.bounded(alphabet.size())]);
        const int expected = collator.compare(a, b);
        const int actual = pinyinCompare(a, b);
        if (expected != 0)
            QVERIFY2((expected < 0) == (actual < 0),
                     qPrintable(u"'%1' and '%2': %3, the collator %4"_s.arg(a, b).arg(actual).arg(
                         expected)));
        QCOMPARE(actual == 0, a == b);
        QCOMPARE(pinyinCompare(b, a), -actual);
    }
    QVERIFY(pinyinCompare(u"阿明", u"李四") < 0);
    QVERIFY(pinyinCompare(u"张三", u"Anna") < 0); // Chinese before Latin, as the collator
    QVERIFY(pinyinCompare(u"a", u"A") < 0);
}

void TestEngines::savesOfOneItemTakeTurns() {
    // A save locks its item, checks it and writes it. A second connection saving the same item
    // waits for the timeout and is refused with the busy message; once the first commits, it
    // goes ahead and sees what the first one saved. The file has one writer at a time, so there
    // the second cannot even begin; on a server desks saving other items do not wait.
    onBoth([&](Connection& c) {
        Connection other;
        other.setConnectionString(c.connectionString());
        other.setTimeoutSeconds(1);
        other.open();
        const auto borrowerOf = [](Connection& on, int item) {
            return on.nativeValue(u"select usr from base_book where oid = %1"_s.arg(item))
                .toString();
        };
        Transaction first(c);
        c.lockRow(u"base_book"_s, 1);
        c.executeNative(u"update base_book set usr = 'first desk' where oid = 1"_s);
        try {
            Transaction second(other);
            if (other.isServer()) {
                other.lockRow(u"base_book"_s, 2);
                other.executeNative(u"update base_book set usr = 'second desk' where oid = 2"_s);
                second.commit();
                QCOMPARE(borrowerOf(c, 2), u"second desk"_s);
                Transaction third(other);
                other.lockRow(u"base_book"_s, 1);
            }
            QFAIL("a second save of the item went ahead while the first was open");
        } catch (const DbError& error) {
            QVERIFY2(error.message().contains(u"等待 1 秒"_s), qPrintable(error.message()));
        }
        QVERIFY(!other.inTransaction());
        first.commit();
        Transaction second(other);
        other.lockRow(u"base_book"_s, 1);
        QCOMPARE(borrowerOf(other, 1), u"first desk"_s);
        other.executeNative(u"update base_book set usr = 'ab cd' where oid = 1"_s);
        second.commit();
        if (c.isServer())
            other.executeNative(u"update base_book set usr = 'Zab' where oid = 2"_s);
    });
}

void TestEngines::serverFailuresAreClear() {
    testsupport::PgServer& server = testsupport::sharedServer();
    // No such database, a refused login, no server at all: a DbError naming the address,
    // never the password.
    const QStringList addresses = {
        server.url(u"no_such_database"_s),
        server.url(u"engines"_s, u"no_such_role"_s),
        u"postgresql://desk:secret@/lending?host=%1&port=1"_s.arg(folder_.root()),
    };
    for (const QString& address : addresses) {
        Connection c;
        c.setConnectionString(address);
        try {
            c.open();
            QFAIL(qPrintable(u"opened "_s + address));
        } catch (const DbError& error) {
            QVERIFY2(error.message().contains(u"无法连接数据库服务器"_s),
                     qPrintable(error.message()));
            QVERIFY2(!error.message().contains(u"secret"_s), qPrintable(error.message()));
        }
        QVERIFY(!c.isOpen());
    }
    // A database that already holds the tables is not made again.
    Connection again;
    again.setConnectionString(server_.connectionString());
    QVERIFY_THROWS_EXCEPTION(DbError, again.create());
}

void TestEngines::serverGoneAndBack() {
    testsupport::PgServer& server = testsupport::sharedServer();
    Connection c;
    c.setConnectionString(server_.connectionString());
    c.open();
    QCOMPARE(countRows(c, u"select * from base_usr where oid = 1"_s), 1);

    server.stop();
    Query q(&c);
    q.setSql(u"select * from base_usr where oid = 1"_s);
    try {
        q.open();
        QFAIL("read from a stopped server");
    } catch (const DbError& error) {
        QVERIFY2(error.message().contains(u"数据库服务器"_s), qPrintable(error.message()));
    }
    QVERIFY(!q.active());

    // Back again: the next action works on the same connection, without opening it anew.
    QVERIFY2(server.start(), qPrintable(server.error()));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    q.edit();
    q.fieldByName(u"py"_s).setAsString(u"back"_s);
    q.post();
    QCOMPARE(c.nativeValue(u"select py from base_usr where oid = 1"_s).toString(), u"back"_s);
    QVERIFY(!c.inTransaction());
    QCOMPARE(server_.nativeValue(u"select py from base_usr where oid = 1"_s).toString(), u"back"_s);

    // A server killed between two actions: the same.
    server.kill();
    QVERIFY2(server.start(), qPrintable(server.error()));
    q.open();
    QCOMPARE(q.fieldByName(u"py"_s).asString(), u"back"_s);
}

QTEST_GUILESS_MAIN(TestEngines)
#include "test_engines.moc"
