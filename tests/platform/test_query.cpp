#include "PlatformFixture.h"
#include "platform/data/DateConv.h"
#include "platform/data/DbError.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace platform;

// The query: reading and converting values, declared fields, moving and locating, and writing
// rows back with edit, append and post.
class TestQuery : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void kindsFromDeclaredTypes();
    void readAsText_data();
    void readAsText();
    void nullReadsAsEmptyZeroFalseAndZeroDate();
    void readConversionFailure();
    void writeText_data();
    void writeText();
    void writeTextIntoDateTimeRefusesOtherFormats();
    void writeDateTimeStoresANumber_data();
    void writeDateTimeStoresANumber();
    void writeIntegerAndBoolean();
    void declaredFields_data();
    void declaredFields();
    void declaredFieldsThroughAView();
    void navigation();
    void locate_data();
    void locate();
    void fieldsByNameIgnoreCase();
    void appendTakesDefaultsAndTheNewKey();
    void editOnEmptyResultInserts();
    void postUpdatesOnlyTheWrittenColumns();
    void postOfAVanishedRowFails();
    void postThroughAViewFails();
    void cancelAndMovingWhileEditing();
    void afterOpenRunsOnOpenOnly();
    void gridAccess();
    void dayRuleOnStoredDates();
    void countRowsCountsWhatOpenReads_data();
    void countRowsCountsWhatOpenReads();
    void countRowsRefusesAnythingButASelect();

private:
    QVariant native(const QString& sql) { return connection_->nativeValue(sql); }
    // Appends one row to `things` through a query, writing the column with `write`.
    qint64 appendThing(const std::function<void(Query&)>& write);

    std::unique_ptr<testsupport::TempFolder> folder_;
    std::unique_ptr<Connection> connection_;
};

void TestQuery::init() {
    folder_ = std::make_unique<testsupport::TempFolder>();
    connection_ = std::make_unique<Connection>();
    fixture::createDatabase(*folder_, *connection_);
}

void TestQuery::cleanup() {
    connection_.reset();
    folder_.reset();
}

qint64 TestQuery::appendThing(const std::function<void(Query&)>& write) {
    Query query(connection_.get());
    query.setSql(u"select * from things where oid = 0"_s);
    query.open();
    query.append();
    write(query);
    query.post();
    return query.fieldByName(u"oid"_s).asInteger();
}

void TestQuery::kindsFromDeclaredTypes() {
    Query query(connection_.get());
    query.setSql(u"select * from things"_s);
    query.open();
    const QList<std::pair<FieldKind, int>> expected = {
        {FieldKind::AutoNumber, 0}, {FieldKind::Text, 10},  {FieldKind::LongText, 0},
        {FieldKind::Integer, 0},    {FieldKind::Float, 0},  {FieldKind::DateTime, 0},
        {FieldKind::Boolean, 0},    {FieldKind::Integer, 0}};
    QCOMPARE(query.fieldCount(), int(expected.size()));
    for (int i = 0; i < query.fieldCount(); ++i) {
        QCOMPARE(query.fieldDef(i).kind, expected[i].first);
        QCOMPARE(query.fieldDef(i).size, expected[i].second);
    }
    QCOMPARE(fieldDefFromDeclaredType(u"x"_s, u"varchar( 40 )"_s).size, 40);
    QCOMPARE(fieldDefFromDeclaredType(u"x"_s, u"BLOB"_s).kind, FieldKind::Unknown);
}

void TestQuery::readAsText_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored"); // SQL literal
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << u"qty"_s << u"42"_s << u"42"_s;
    QTest::newRow("negative integer") << u"qty"_s << u"-7"_s << u"-7"_s;
    QTest::newRow("real") << u"price"_s << u"2.5"_s << u"2.5"_s;
    QTest::newRow("whole real") << u"price"_s << u"3.0"_s << u"3"_s;
    QTest::newRow("date at midnight") << u"stamp"_s << u"46053"_s << u"2026-01-31"_s;
    QTest::newRow("date with time") << u"stamp"_s << u"46053.75"_s << u"2026-01-31 18:00:00"_s;
    QTest::newRow("boolean") << u"done"_s << u"1"_s << u"True"_s;
    QTest::newRow("text") << u"name"_s << u"'Åsa'"_s << u"Åsa"_s;
    QTest::newRow("empty text") << u"name"_s << u"''"_s << QString();
}

void TestQuery::readAsText() {
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, text);
    connection_->executeNative(u"insert into things (%1) values (%2)"_s.arg(column, stored));
    Query query(connection_.get());
    query.setSql(u"select * from things"_s);
    query.open();
    QCOMPARE(query.fieldByName(column).asString(), text);
    QCOMPARE(query.text(0, query.fieldIndex(column)), text);
}

void TestQuery::nullReadsAsEmptyZeroFalseAndZeroDate() {
    connection_->executeNative(u"insert into things (status) values (null)"_s);
    Query query(connection_.get());
    query.setSql(u"select * from things"_s);
    query.open();
    for (const QString& name :
         {u"name"_s, u"note"_s, u"qty"_s, u"price"_s, u"stamp"_s, u"done"_s, u"status"_s}) {
        const Field field = query.fieldByName(name);
        QVERIFY(field.isNull());
        QCOMPARE(field.asString(), QString());
        QCOMPARE(field.asInteger(), 0);
        QCOMPARE(field.asFloat(), 0.0);
        QCOMPARE(field.asBoolean(), false);
        QCOMPARE(field.asDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        QVERIFY(!query.value(0, query.fieldIndex(name)).isValid());
    }
}

void TestQuery::readConversionFailure() {
    connection_->executeNative(u"insert into things (name, note) values ('abc', '12')"_s);
    Query query(connection_.get());
    query.setSql(u"select * from things"_s);
    query.open();
    QCOMPARE(query.fieldByName(u"note"_s).asInteger(), 12);
    try {
        query.fieldByName(u"name"_s).asDateTime();
        QFAIL("converted");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(u"“name”"_s) && e.message().contains(u"“abc”"_s),
                 qPrintable(e.message()));
    }
    QVERIFY_THROWS_EXCEPTION(DbError, query.fieldByName(u"name"_s).asInteger());
}

void TestQuery::writeText_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("storedType"); // typeof() in the engine
    QTest::addColumn<QString>("readBack");
    QTest::newRow("empty text stays text") << u"name"_s << QString() << u"text"_s << QString();
    QTest::newRow("empty long text stays text") << u"note"_s << QString() << u"text"_s << QString();
    QTest::newRow("empty into date-time is null")
        << u"stamp"_s << QString() << u"null"_s << QString();
    QTest::newRow("empty into integer is null") << u"qty"_s << QString() << u"null"_s << QString();
    QTest::newRow("cut to the column's length")
        << u"name"_s << u"0123456789abc"_s << u"text"_s << u"0123456789"_s;
    QTest::newRow("a surrogate pair is never split")
        << u"name"_s << u"012345678😀"_s << u"text"_s << u"012345678"_s;
    QTest::newRow("a pair that fits stays")
        << u"name"_s << u"01234567😀"_s << u"text"_s << u"01234567😀"_s;
    QTest::newRow("long text is not cut")
        << u"note"_s << QString(300, u'x') << u"text"_s << QString(300, u'x');
    QTest::newRow("date text into date-time")
        << u"stamp"_s << u"2026-01-31"_s << u"integer"_s << u"2026-01-31"_s;
    QTest::newRow("date-time text into date-time")
        << u"stamp"_s << u"2026-01-31 08:30:00"_s << u"real"_s << u"2026-01-31 08:30:00"_s;
    QTest::newRow("number text into integer") << u"qty"_s << u" 17 "_s << u"integer"_s << u"17"_s;
}

void TestQuery::writeText() {
    QFETCH(QString, column);
    QFETCH(QString, written);
    QFETCH(QString, storedType);
    QFETCH(QString, readBack);
    const qint64 oid = appendThing([&](Query& q) { q.fieldByName(column).setAsString(written); });
    QCOMPARE(
        native(u"select typeof(%1) from things where oid = %2"_s.arg(column).arg(oid)).toString(),
        storedType);
    Query query(connection_.get());
    query.setSql(u"select * from things where oid = %1"_s.arg(oid));
    query.open();
    QCOMPARE(query.fieldByName(column).asString(), readBack);
}

void TestQuery::writeTextIntoDateTimeRefusesOtherFormats() {
    Query query(connection_.get());
    query.setSql(u"select * from things"_s);
    query.open();
    query.append();
    try {
        query.fieldByName(u"stamp"_s).setAsString(u"31.01.2026"_s);
        QFAIL("accepted");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(u"“stamp”"_s) && e.message().contains(u"31.01.2026"_s),
                 qPrintable(e.message()));
    }
    QVERIFY_THROWS_EXCEPTION(DbError, query.fieldByName(u"qty"_s).setAsString(u"many"_s));
    QVERIFY(query.fieldByName(u"stamp"_s).isNull());
}

void TestQuery::writeDateTimeStoresANumber_data() {
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("storedType");
    QTest::newRow("date") << QDateTime(QDate(2026, 1, 31), QTime(0, 0)) << u"integer"_s;
    QTest::newRow("stamp") << QDateTime(QDate(2026, 3, 9), QTime(17, 41, 53)) << u"real"_s;
    QTest::newRow("invalid is null") << QDateTime() << u"null"_s;
}

void TestQuery::writeDateTimeStoresANumber() {
    QFETCH(QDateTime, value);
    QFETCH(QString, storedType);
    const qint64 oid =
        appendThing([&](Query& q) { q.fieldByName(u"stamp"_s).setAsDateTime(value); });
    QCOMPARE(native(u"select typeof(stamp) from things where oid = %1"_s.arg(oid)).toString(),
             storedType);
    Query query(connection_.get());
    query.setSql(u"select * from things where oid = %1"_s.arg(oid));
    query.open();
    QCOMPARE(query.fieldByName(u"stamp"_s).asDateTime(), value.isValid() ? value : zeroDateTime());
    if (value.isValid())
        QCOMPARE(query.value(0, query.fieldIndex(u"stamp"_s)).toDateTime(), value);
}

void TestQuery::writeIntegerAndBoolean() {
    const qint64 oid = appendThing([](Query& q) {
        q.fieldByName(u"qty"_s).setAsInteger(-12);
        q.fieldByName(u"done"_s).setAsBoolean(true);
        q.fieldByName(u"name"_s).setAsInteger(12345678901); // cut to 10 characters
        q.fieldByName(u"note"_s).setAsDateTime(QDateTime(QDate(2026, 1, 31), QTime(9, 5)));
    });
    QCOMPARE(native(u"select qty from things where oid = %1"_s.arg(oid)).toInt(), -12);
    QCOMPARE(native(u"select done from things where oid = %1"_s.arg(oid)).toInt(), 1);
    QCOMPARE(native(u"select name from things where oid = %1"_s.arg(oid)).toString(),
             u"1234567890"_s);
    QCOMPARE(native(u"select note from things where oid = %1"_s.arg(oid)).toString(),
             u"2026-01-31 09:05:00"_s);
}

void TestQuery::declaredFields_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<FieldDef>("declared");
    QTest::addColumn<QString>("error"); // empty: opens
    QTest::newRow("text of 255 from VARCHAR(255)")
        << u"select * from bill_lend"_s << FieldDef{u"usr"_s, FieldKind::Text, 255} << QString();
    QTest::newRow("integer from the key")
        << u"select * from bill_lend"_s << FieldDef{u"oid"_s, FieldKind::Integer, 0} << QString();
    QTest::newRow("auto-number from the key")
        << u"select * from bill_lend"_s << FieldDef{u"OID"_s, FieldKind::AutoNumber, 0}
        << QString();
    QTest::newRow("missing column")
        << u"select oid, usr from bill_lend"_s << FieldDef{u"fromdt"_s, FieldKind::DateTime, 0}
        << u"查询结果中缺少字段“fromdt”"_s;
    QTest::newRow("long text is not short text")
        << u"select * from base_book"_s << FieldDef{u"remark"_s, FieldKind::Text, 255}
        << u"declared Text(255), found LongText"_s;
    QTest::newRow("short text longer than declared")
        << u"select * from base_book"_s << FieldDef{u"ono"_s, FieldKind::Text, 50}
        << u"declared Text(50), found Text(255)"_s;
    QTest::newRow("text is not a date-time")
        << u"select * from bill_lend"_s << FieldDef{u"usr"_s, FieldKind::DateTime, 0}
        << u"declared DateTime, found Text(255)"_s;
    QTest::newRow("date-time is not an integer")
        << u"select * from bill_lend"_s << FieldDef{u"backdt"_s, FieldKind::Integer, 0}
        << u"declared Integer, found DateTime"_s;
}

void TestQuery::declaredFields() {
    QFETCH(QString, statement);
    QFETCH(FieldDef, declared);
    QFETCH(QString, error);
    connection_->executeNative(u"insert into bill_lend (usr) values ('Ada')"_s);
    int opened = 0;
    Query query(connection_.get());
    query.setAfterOpen([&] { ++opened; });
    query.setDeclaredFields({declared});
    query.setSql(statement);
    if (error.isEmpty()) {
        query.open();
        QVERIFY(query.active());
        QCOMPARE(opened, 1);
        return;
    }
    try {
        query.open();
        QFAIL("opened");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(error), qPrintable(e.message()));
    }
    QVERIFY(!query.active());
    QCOMPARE(opened, 0);
}

void TestQuery::declaredFieldsThroughAView() {
    // The lending-record lists declare their columns on the view; the kinds come through it.
    Query query(connection_.get());
    query.setDeclaredFields({{u"oid"_s, FieldKind::AutoNumber, 0},
                             {u"bookid"_s, FieldKind::Integer, 0},
                             {u"usr"_s, FieldKind::Text, 255},
                             {u"fromdt"_s, FieldKind::DateTime, 0},
                             {u"todt"_s, FieldKind::DateTime, 0},
                             {u"backdt"_s, FieldKind::DateTime, 0},
                             {u"rem1"_s, FieldKind::Text, 255},
                             {u"rem2"_s, FieldKind::Text, 255},
                             {u"odt1"_s, FieldKind::DateTime, 0},
                             {u"odt2"_s, FieldKind::DateTime, 0},
                             {u"ono"_s, FieldKind::Text, 255},
                             {u"onm"_s, FieldKind::Text, 255}});
    query.setSql(u"select top 50 * from v_bill_lend where 1=1 order by fromdt desc"_s);
    query.open();
    QCOMPARE(query.recordCount(), 0);
}

void TestQuery::navigation() {
    for (int i = 1; i <= 3; ++i)
        connection_->executeNative(u"insert into things (qty) values (%1)"_s.arg(i * 10));
    Query query(connection_.get());
    QVERIFY(query.eof() && query.bof());
    QCOMPARE(query.recordCount(), 0);
    QCOMPARE(query.recNo(), -1);
    query.setSql(u"select * from things order by qty"_s);
    query.open();
    QCOMPARE(query.recordCount(), 3);
    QCOMPARE(query.recNo(), 0);
    QVERIFY(query.bof() && !query.eof());
    QList<qint64> seen;
    for (; !query.eof(); query.next())
        seen.append(query.fieldByName(u"qty"_s).asInteger());
    QCOMPARE(seen, (QList<qint64>{10, 20, 30}));
    QCOMPARE(query.recNo(), 2); // past the end, still on the last row
    query.prior();
    QCOMPARE(query.fieldByName(u"qty"_s).asInteger(), 20);
    QVERIFY(!query.eof() && !query.bof());
    query.first();
    query.prior();
    QVERIFY(query.bof());
    QCOMPARE(query.recNo(), 0);
    query.last();
    QCOMPARE(query.fieldByName(u"qty"_s).asInteger(), 30);
    query.setRecNo(1);
    QCOMPARE(query.fieldByName(u"qty"_s).asInteger(), 20);
    QVERIFY_THROWS_EXCEPTION(DbError, query.setRecNo(3));
    query.close();
    QVERIFY(!query.active());
    QCOMPARE(query.recordCount(), 0);
    QVERIFY_THROWS_EXCEPTION(DbError, query.fieldByName(u"qty"_s));

    query.setSql(u"select * from things where qty > 100"_s);
    query.open();
    QVERIFY(query.eof() && query.bof());
    QCOMPARE(query.recNo(), -1);
    QVERIFY_THROWS_EXCEPTION(DbError, query.fieldByName(u"qty"_s).asString());
}

void TestQuery::locate_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("row"); // -1: not found
    QTest::newRow("key as text") << u"oid"_s << QVariant(u"3"_s) << 2;
    QTest::newRow("key as number") << u"oid"_s << QVariant(2) << 1;
    QTest::newRow("first of equal texts") << u"name"_s << QVariant(u"Bob"_s) << 1;
    QTest::newRow("text compares exactly") << u"name"_s << QVariant(u"bob"_s) << -1;
    QTest::newRow("whole value only") << u"name"_s << QVariant(u"Bo"_s) << -1;
    QTest::newRow("empty text is not null") << u"name"_s << QVariant(QString(u""_s)) << 3;
    QTest::newRow("null") << u"name"_s << QVariant() << 4;
    QTest::newRow("date as text") << u"stamp"_s << QVariant(u"2026-01-31"_s) << 0;
    QTest::newRow("date-time value")
        << u"stamp"_s << QVariant(QDateTime(QDate(2026, 1, 31), QTime(8, 0))) << 1;
    QTest::newRow("real as text") << u"price"_s << QVariant(u"2.5"_s) << 2;
    QTest::newRow("no such key") << u"oid"_s << QVariant(u"99"_s) << -1;
}

void TestQuery::locate() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, row);
    connection_->executeNative(
        u"insert into things (name, stamp, price) values ('Ada', 46053, 1);"
        "insert into things (name, stamp, price) values ('Bob', 46053 + 8.0 / 24, 2);"
        "insert into things (name, stamp, price) values ('Bob', null, 2.5);"
        "insert into things (name, stamp, price) values ('', null, 3);"
        "insert into things (name, stamp, price) values (null, null, 4);"_s);
    Query query(connection_.get());
    query.setSql(u"select * from things order by oid"_s);
    query.open();
    query.setRecNo(4);
    QCOMPARE(query.locate(field, value), row >= 0);
    QCOMPARE(query.recNo(), row >= 0 ? row : 4); // no move when not found
    QVERIFY_THROWS_EXCEPTION(DbError, query.locate(u"nosuch"_s, value));
}

void TestQuery::fieldsByNameIgnoreCase() {
    connection_->executeNative(u"insert into things (name) values ('Ada')"_s);
    Query query(connection_.get());
    query.setSql(u"select oid, name from things"_s);
    query.open();
    QCOMPARE(query.fieldByName(u"NAME"_s).asString(), u"Ada"_s);
    QCOMPARE(query.fieldIndex(u"Oid"_s), 0);
    QCOMPARE(query.fieldIndex(u"qty"_s), -1);
    try {
        query.fieldByName(u"qty"_s);
        QFAIL("found");
    } catch (const DbError& e) {
        QCOMPARE(e.message(), u"找不到字段“qty”。(field not found: qty)"_s);
    }
}

void TestQuery::appendTakesDefaultsAndTheNewKey() {
    connection_->executeNative(u"insert into things (name) values ('first')"_s);
    Query query(connection_.get());
    query.setSql(u"select * from things"_s);
    query.open();
    query.append();
    QCOMPARE(query.state(), Query::State::Insert);
    query.fieldByName(u"name"_s).setAsString(u"Hammer"_s);
    query.post();
    QCOMPARE(query.state(), Query::State::Browse);
    QCOMPARE(query.recordCount(), 2);
    QCOMPARE(query.recNo(), 1); // the new row is current
    const qint64 oid = query.fieldByName(u"oid"_s).asInteger();
    QCOMPARE(oid, native(u"select max(oid) from things"_s).toLongLong());
    QVERIFY(oid > 1);
    QCOMPARE(query.fieldByName(u"status"_s).asInteger(), 1); // the column default shows
    QVERIFY(query.fieldByName(u"stamp"_s).isNull());
    QCOMPARE(native(u"select status from things where oid = %1"_s.arg(oid)).toInt(), 1);
}

void TestQuery::editOnEmptyResultInserts() {
    Query query(connection_.get());
    query.setSql(u"select * from base_book where oid = 0"_s);
    query.open();
    query.edit();
    QCOMPARE(query.state(), Query::State::Insert);
    query.fieldByName(u"onm"_s).setAsString(u"Saw"_s);
    query.fieldByName(u"py"_s).setAsString(QString());
    query.post();
    QCOMPARE(native(u"select count(*) from base_book where onm = 'Saw' and status = 1 "
                    "and py = '' and usr is null"_s)
                 .toInt(),
             1);
}

void TestQuery::postUpdatesOnlyTheWrittenColumns() {
    connection_->executeNative(u"insert into things (name, qty) values ('Ada', 1)"_s);
    Query query(connection_.get());
    query.setSql(u"select * from things"_s);
    query.open();
    // Another program changes qty after the row was read; the post must not undo it.
    connection_->executeNative(u"update things set qty = 5"_s);
    query.edit();
    QCOMPARE(query.state(), Query::State::Edit);
    query.fieldByName(u"name"_s).setAsString(u"Ada L."_s);
    QCOMPARE(query.fieldByName(u"name"_s).asString(), u"Ada L."_s);
    query.post();
    QCOMPARE(native(u"select name || '/' || qty from things"_s).toString(), u"Ada L./5"_s);
    QCOMPARE(query.fieldByName(u"qty"_s).asInteger(), 5); // re-read after the post
    QCOMPARE(query.recordCount(), 1);
}

void TestQuery::postOfAVanishedRowFails() {
    connection_->executeNative(u"insert into things (name) values ('Ada')"_s);
    Query query(connection_.get());
    query.setSql(u"select * from things"_s);
    query.open();
    connection_->executeNative(u"delete from things"_s);
    query.edit();
    query.fieldByName(u"name"_s).setAsString(u"Bob"_s);
    try {
        query.post();
        QFAIL("posted");
    } catch (const DbError& e) {
        QVERIFY2(e.message().startsWith(u"要保存的记录已不存在"_s), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"the row no longer exists"_s), qPrintable(e.message()));
    }
    QCOMPARE(native(u"select count(*) from things"_s).toInt(), 0); // not inserted instead
    QCOMPARE(query.state(), Query::State::Edit);
    query.cancel();
    QCOMPARE(query.fieldByName(u"name"_s).asString(), u"Ada"_s);
}

void TestQuery::postThroughAViewFails() {
    connection_->executeNative(u"insert into bill_lend (usr) values ('Ada')"_s);
    Query query(connection_.get());
    query.setSql(u"select * from v_bill_lend"_s);
    query.open();
    query.edit();
    query.fieldByName(u"usr"_s).setAsString(u"Bob"_s);
    try {
        query.post();
        QFAIL("posted");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(u"v_bill_lend"_s), qPrintable(e.message()));
    }
    QCOMPARE(native(u"select usr from bill_lend"_s).toString(), u"Ada"_s);
}

void TestQuery::cancelAndMovingWhileEditing() {
    connection_->executeNative(
        u"insert into things (name) values ('Ada'); insert into things (name) values ('Bob')"_s);
    Query query(connection_.get());
    query.setSql(u"select * from things order by oid"_s);
    query.open();
    QVERIFY_THROWS_EXCEPTION(DbError, query.fieldByName(u"name"_s).setAsString(u"x"_s));
    query.edit();
    query.fieldByName(u"name"_s).setAsString(u"Cleo"_s);
    query.cancel();
    QCOMPARE(query.state(), Query::State::Browse);
    QCOMPARE(native(u"select name from things where oid = 1"_s).toString(), u"Ada"_s);

    query.edit();
    query.fieldByName(u"name"_s).setAsString(u"Dora"_s);
    query.next(); // moving on keeps the change
    QCOMPARE(query.state(), Query::State::Browse);
    QCOMPARE(native(u"select name from things where oid = 1"_s).toString(), u"Dora"_s);
    QCOMPARE(query.fieldByName(u"name"_s).asString(), u"Bob"_s);
    query.post(); // nothing to post in browse state
}

void TestQuery::afterOpenRunsOnOpenOnly() {
    Query query(connection_.get());
    int calls = 0;
    int countSeen = -1;
    query.setAfterOpen([&] {
        ++calls;
        countSeen = query.recordCount();
    });
    query.setSql(u"select * from things"_s);
    query.open();
    QCOMPARE(calls, 1);
    QCOMPARE(countSeen, 0);
    query.append();
    query.fieldByName(u"name"_s).setAsString(u"x"_s);
    query.post();
    QCOMPARE(calls, 1);
    query.close();
    query.open();
    QCOMPARE(calls, 2);
    QCOMPARE(countSeen, 1);
}

void TestQuery::gridAccess() {
    connection_->executeNative(u"insert into things (name, qty, stamp) values ('b', 2, 46053.5);"
                               "insert into things (name, qty, stamp) values (null, null, null);"
                               "insert into things (name, qty, stamp) values ('A', 10, 46053)"_s);
    Query query(connection_.get());
    query.setSql(u"select name, qty, stamp from things order by oid"_s);
    query.open();
    QCOMPARE(query.value(0, 1), QVariant::fromValue(qint64(2)));
    QCOMPARE(query.value(0, 2).toDateTime(), QDateTime(QDate(2026, 1, 31), QTime(12, 0)));
    QCOMPARE(query.text(2, 2), u"2026-01-31"_s);
    QVERIFY(query.isNull(1, 0));
    QVERIFY(query.compare(0, 1, 0) < 0); // null first
    QVERIFY(query.compare(0, 0, 2) > 0); // "b" after "A" without regard to case
    QVERIFY(query.compare(1, 0, 2) < 0); // 2 before 10: numbers, not texts
    QCOMPARE(query.compare(1, 0, 0), 0);
    QVERIFY_THROWS_EXCEPTION(DbError, query.text(3, 0));
    QVERIFY_THROWS_EXCEPTION(DbError, query.value(0, 3));
}

void TestQuery::dayRuleOnStoredDates() {
    // Dates written by the layer are numbers, so "fromdt - 1" is the day before. A date stored
    // as text would silently give its year minus one instead.
    const QList<QTime> hours = {QTime(0, 0), QTime(0, 0, 1), QTime(12, 0), QTime(23, 59, 59)};
    for (const QTime& hour : hours) {
        for (const QDate& day : {QDate(2026, 1, 30), QDate(2026, 1, 31), QDate(2026, 2, 1)}) {
            appendThing([&](Query& q) {
                q.fieldByName(u"stamp"_s).setAsDateTime(QDateTime(day, hour));
                q.fieldByName(u"name"_s).setAsString(formatDate(day));
            });
        }
    }
    QCOMPARE(native(u"select count(*) from things where typeof(stamp) not in ('real', 'integer')"_s)
                 .toInt(),
             0);
    Query query(connection_.get());
    query.setSql(
        u"select * from things where stamp >= #2026-01-31# and stamp - 1 < #2026-01-31#"_s);
    query.open();
    QCOMPARE(query.recordCount(), hours.size());
    for (; !query.eof(); query.next())
        QCOMPARE(query.fieldByName(u"name"_s).asString(), u"2026-01-31"_s);

    connection_->executeNative(u"create table textdates (d TEXT)"_s);
    connection_->executeNative(u"insert into textdates values ('2026-01-31')"_s);
    QCOMPARE(native(u"select d - 1 from textdates"_s).toInt(), 2025);
}

// Counting in the engine must not change what is counted: the dialect's own like, dates,
// the row cap and nulls count as the rows Query::open would read.
void TestQuery::countRowsCountsWhatOpenReads_data() {
    QTest::addColumn<QString>("statement");
    QTest::newRow("all") << u"select * from things"_s;
    QTest::newRow("row cap") << u"select top 2 oid from things order by oid"_s;
    QTest::newRow("like without regard to case")
        << u"select oid from things where name like 'b%'"_s;
    QTest::newRow("not empty") << u"select oid from things where 1=1 and name <> ''"_s;
    QTest::newRow("null") << u"select oid from things where name is null"_s;
    QTest::newRow("date literal")
        << u"select oid from things where stamp >= #2026-01-31 04:00:00#"_s;
    QTest::newRow("none") << u"select oid from things where price > 100"_s;
}

void TestQuery::countRowsCountsWhatOpenReads() {
    QFETCH(QString, statement);
    connection_->executeNative(
        u"insert into things (name, stamp, price) values ('Ada', 46053, 1);"
        "insert into things (name, stamp, price) values ('Bob', 46053 + 8.0 / 24, 2);"
        "insert into things (name, stamp, price) values ('bob', null, 2.5);"
        "insert into things (name, stamp, price) values ('', null, 3);"
        "insert into things (name, stamp, price) values (null, null, 4);"_s);
    Query query(connection_.get());
    query.setSql(statement);
    query.open();
    QCOMPARE(platform::countRows(*connection_, statement), query.recordCount());
}

void TestQuery::countRowsRefusesAnythingButASelect() {
    connection_->executeNative(u"insert into things (name) values ('Ada')"_s);
    QVERIFY_THROWS_EXCEPTION(platform::DbError,
                             platform::countRows(*connection_, u"delete from things where 1=1"_s));
    QVERIFY_THROWS_EXCEPTION(platform::DbError,
                             platform::countRows(*connection_, u"select count(*) from things"_s));
    QCOMPARE(native(u"select count(*) from things"_s).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestQuery)
#include "test_query.moc"
