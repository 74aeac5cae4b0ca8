// quillet-db on a PostgreSQL server (a throw-away one the test starts itself), run as the
// administrator runs it: init and demo refuse a database with the tables, check and sql take an
// address, backup writes a file the program opens, copy moves every row from a file to a server
// and back, and the desk role reads and writes rows but changes no schema.
#include "platform/data/Database.h"
#include "platform/data/DbError.h"
#include "schema/DataFile.h"
#include "schema/Schema.h"
#include "schema/SchemaCheck.h"
#include "support/PgServer.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Run = testsupport::ProgramRun;
using testsupport::described;

// Runs the quillet-db binary, whose path comes in at build time as QUILLET_DB_PATH, optionally in
// a given working directory. The returned run carries the exit code and the captured out and err
// text the tests check.
Run runDb(const QStringList& arguments, const QString& workingDirectory = {}) {
    return testsupport::runProgram(QStringLiteral(QUILLET_DB_PATH), arguments, workingDirectory);
}

// Gives back an empty address when the shared throw-away server is not running. In that case
// initTestCase has already failed, and QtTest skips the remaining slots.
QString newDatabase(const QString& name) {
    testsupport::PgServer& server = testsupport::sharedServer();
    if (!server.running())
        return {};
    return server.createDatabase(name);
}

void open(platform::Connection& db, const QString& target) {
    db.setConnectionString(
        target.startsWith(u"postgresql://"_s) ? target : schema::connectionString(target));
    db.open();
}

// Every row of every table as text, in key order: what the program reads.
QStringList everyRow(const QString& target) {
    platform::Connection db;
    open(db, target);
    QStringList rows;
    for (const auto& table : schema::quilletSchema().tables) {
        platform::Query q(&db);
        // Ordering by oid makes two databases with the same rows give equal lists, whatever order
        // each stores them in.
        q.setSql(u"select * from %1 order by oid"_s.arg(table.name));
        q.open();
        for (int row = 0; row < q.recordCount(); ++row) {
            // The table name leads each line, so a row of one table never matches a row of
            // another.
            QStringList cells{table.name};
            for (const auto& column : table.columns) {
                // Columns are looked up by their schema name, so the database's own column order
                // does not matter.
                const int at = q.fieldIndex(column.name);
                const QVariant value = q.value(row, at);
                // Nulls print as <null>, date-times as ISO text with milliseconds, and everything
                // else in brackets. An empty remark therefore gives "[]" and a null usr gives
                // "<null>", and the two stay distinct.
                cells << (value.isNull() ? u"<null>"_s
                          : value.typeId() == QMetaType::QDateTime
                              ? value.toDateTime().toString(Qt::ISODateWithMs)
                              : u"["_s + value.toString() + u"]"_s);
            }
            rows << cells.join(u'|');
        }
    }
    return rows;
}

} // namespace

// QtTest runs these slots in the order declared. Each slot makes its own named database on the one
// shared server, so no slot sees another's rows.
class TestQuilletDbServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void initMakesTheSchemaOnceOnly();
    void checkSqlAndBackupTakeAnAddress();
    void copyFileToServerAndBack();
    void copyRefusesADatabaseWithRows();
    void deskRoleWorksRowsButChangesNoSchema();
    void upgradeBringsAnOlderServerDatabaseUpToDate();
};

// Fails with the server's own error text when the server could not be started.
void TestQuilletDbServer::initTestCase() {
    testsupport::PgServer& server = testsupport::sharedServer();
    QVERIFY2(server.running(), qPrintable(server.error()));
}

void TestQuilletDbServer::initMakesTheSchemaOnceOnly() {
    const QString url = newDatabase(u"init_once"_s);
    // The company and kind values are non-ASCII so that the check below shows they reach param
    // unchanged.
    const Run made = runDb({u"init"_s, url, u"--company"_s, u"青松书屋"_s, u"--kind"_s, u"工具"_s});
    QVERIFY2(made.exitCode == 0, qPrintable(described(made)));
    {
        platform::Connection db;
        open(db, url);
        // checkSchema returns a list of problem texts; an empty list means the database matches
        // the program's schema.
        const auto problems = schema::checkSchema(db);
        QVERIFY2(problems.empty(),
                 qPrintable(QStringList(problems.begin(), problems.end()).join(u"; "_s)));
        platform::Query settings(&db);
        settings.setSql(u"select * from param where oid = 1"_s);
        settings.open();
        QCOMPARE(settings.fieldByName(u"company"_s).asString(), u"青松书屋"_s);
        // The --kind value is stored in the book column.
        QCOMPARE(settings.fieldByName(u"book"_s).asString(), u"工具"_s);
        // Natural types for other tools.
        QCOMPARE(db.nativeValue(u"select data_type from information_schema.columns where "
                                u"table_name = 'bill_lend' and column_name = 'fromdt'"_s)
                     .toString(),
                 u"timestamp without time zone"_s);
        // A change the refused init and demo below must leave in place.
        db.executeNative(u"update param set company = 'changed' where oid = 1"_s);
    }
    // Both commands must exit 1 on a database that already has the tables.
    for (const auto& command : {u"init"_s, u"demo"_s}) {
        const Run again = runDb({command, url});
        QVERIFY2(again.exitCode == 1, qPrintable(described(again)));
        QVERIFY2(again.err.contains(u"already holds the tables"_s), qPrintable(described(again)));
    }
    platform::Connection db;
    open(db, url);
    // The company still reads 'changed', so neither refused command wrote anything.
    QCOMPARE(db.nativeValue(u"select company from param where oid = 1"_s).toString(), u"changed"_s);

    // The address points to a database that was never created. init reports it cannot be opened
    // and does not create it.
    const Run nowhere = runDb({u"init"_s, testsupport::sharedServer().url(u"no_such_db"_s)});
    QVERIFY2(nowhere.exitCode == 1 && nowhere.err.contains(u"cannot be opened"_s),
             qPrintable(described(nowhere)));
}

void TestQuilletDbServer::checkSqlAndBackupTakeAnAddress() {
    const QString url = newDatabase(u"demo_tools"_s);
    // Fixed counts and seed 5 make the demo data repeatable: 120 items, with keys starting at 1,
    // as the sql output below shows.
    const Run demo = runDb({u"demo"_s, url, u"--items"_s, u"120"_s, u"--people"_s, u"30"_s,
                            u"--lendings"_s, u"300"_s, u"--seed"_s, u"5"_s});
    QVERIFY2(demo.exitCode == 0, qPrintable(described(demo)));
    const Run check = runDb({u"check"_s, url});
    QVERIFY2(check.exitCode == 0, qPrintable(described(check)));
    const Run sql =
        runDb({u"sql"_s, url, u"select top 3 oid from base_book where 1=1 order by oid"_s});
    // The output must hold the three smallest keys, one per line, in order.
    QVERIFY2(sql.exitCode == 0 && sql.out.contains(u"1\n2\n3"_s), qPrintable(described(sql)));

    // A new item gets a key past the demo's, as the program adds it.
    {
        platform::Connection db;
        open(db, url);
        platform::Query q(&db);
        // No row has key 0, so this gives an empty set with the table's columns to append into.
        // The same pattern is used below for every insert.
        q.setSql(u"select * from base_book where oid = 0"_s);
        q.open();
        q.append();
        q.fieldByName(u"onm"_s).setAsString(u"新书"_s);
        q.post();
        // The demo's 120 items hold keys 1 to 120, so the next key given out is 121.
        QCOMPARE(q.fieldByName(u"oid"_s).asInteger(), 121);
    }

    testsupport::TempFolder folder;
    const QString copy = folder.path(u"tolvane.dll"_s);
    // The backup goes to a file path, named like the program's own data file.
    const Run backup = runDb({u"backup"_s, url, copy});
    QVERIFY2(backup.exitCode == 0, qPrintable(described(backup)));
    // The program opens the copy with its password, and it holds every row as it was.
    const Run checkCopy = runDb({u"check"_s, copy});
    QVERIFY2(checkCopy.exitCode == 0, qPrintable(described(checkCopy)));
    QCOMPARE(everyRow(copy), everyRow(url));
    // Backing up a second time onto the same path fails with "already exists" and leaves the first
    // copy alone.
    const Run again = runDb({u"backup"_s, url, copy});
    QVERIFY2(again.exitCode == 1 && again.err.contains(u"already exists"_s),
             qPrintable(described(again)));
}

void TestQuilletDbServer::copyFileToServerAndBack() {
    testsupport::TempFolder folder;
    const QString file = folder.path(u"desk.dll"_s);
    // A demo in a local file this time: 200 items, seed 9.
    QCOMPARE(runDb({u"demo"_s, file, u"--items"_s, u"200"_s, u"--people"_s, u"40"_s,
                    u"--lendings"_s, u"500"_s, u"--seed"_s, u"9"_s})
                 .exitCode,
             0);
    // What people type, and what the program leaves: quotes, an empty text beside a null one,
    // a whole 255 characters, a null date, a time of day; and keys with gaps.
    {
        platform::Connection db;
        open(db, file);
        // Row 3 gets doubled single quotes, double quotes, percent and underscore, an empty remark
        // beside a null usr, and a py of exactly 255 characters.
        db.executeNative(u"update base_book set onm = 'O''Brien''s \"书\" 100%_', remark = '', "
                         u"usr = null, py = '"_s +
                         QString(255, u'长') + u"' where oid = 3"_s);
        // Deleting items 5 and 6 and user 2 leaves gaps in the keys. The copy must keep these gaps
        // and not renumber the rows.
        db.executeNative(u"delete from base_book where oid in (5, 6)"_s);
        db.executeNative(u"delete from base_usr where oid = 2"_s);
        db.executeNative(
            u"update param set qq = '12345', company = '青石社区图书室' where oid = 1"_s);
    }
    // This snapshot is the reference for every copy made from here on.
    const QStringList original = everyRow(file);

    const QString url = newDatabase(u"moved"_s);
    const Run toServer = runDb({u"copy"_s, file, url});
    QVERIFY2(toServer.exitCode == 0, qPrintable(described(toServer)));
    // The copy command reports a comparison in its output.
    QVERIFY2(toServer.out.contains(u"compared"_s), qPrintable(described(toServer)));
    QCOMPARE(everyRow(url), original);
    QCOMPARE(runDb({u"check"_s, url}).exitCode, 0);

    // The next keys on the server come after the copied ones in every table.
    {
        platform::Connection db;
        open(db, url);
        // For each table, an empty row is appended and its new key must exceed the largest copied
        // key.
        for (const auto& table : schema::quilletSchema().tables) {
            const qint64 largest =
                db.nativeValue(u"select max(oid) from "_s + table.name).toLongLong();
            platform::Query q(&db);
            q.setSql(u"select * from %1 where oid = 0"_s.arg(table.name));
            q.open();
            q.append();
            q.post();
            QVERIFY2(q.fieldByName(u"oid"_s).asInteger() > largest, qPrintable(table.name));
            // The test row is removed again, because the copy back to a file below is compared
            // with the original snapshot.
            db.executeNative(u"delete from %1 where oid = %2"_s.arg(table.name)
                                 .arg(q.fieldByName(u"oid"_s).asInteger()));
        }
    }

    const QString back = folder.path(u"back.dll"_s);
    const Run toFile = runDb({u"copy"_s, url, back});
    QVERIFY2(toFile.exitCode == 0, qPrintable(described(toFile)));
    QCOMPARE(everyRow(back), original);
    QCOMPARE(runDb({u"check"_s, back}).exitCode, 0);
    // And the file's next key follows the copied ones too.
    {
        platform::Connection db;
        open(db, back);
        platform::Query q(&db);
        q.setSql(u"select * from base_book where oid = 0"_s);
        q.open();
        q.append();
        q.post();
        // The new key equals max(oid) after the insert, so it is the largest key. Being over 200,
        // it also follows the copied items.
        QCOMPARE(q.fieldByName(u"oid"_s).asInteger(),
                 db.nativeValue(u"select max(oid) from base_book"_s).toLongLong());
        QVERIFY(q.fieldByName(u"oid"_s).asInteger() > 200);
    }
    // Copying onto an existing file is refused, just as backup refuses.
    const Run overwrite = runDb({u"copy"_s, url, back});
    QVERIFY2(overwrite.exitCode == 1 && overwrite.err.contains(u"already exists"_s),
             qPrintable(described(overwrite)));

    // A database that init made, and nobody wrote to, takes the copy too.
    const QString prepared = newDatabase(u"prepared"_s);
    // A database fresh from init has the tables but no rows, and copy accepts it.
    QCOMPARE(runDb({u"init"_s, prepared}).exitCode, 0);
    const Run intoPrepared = runDb({u"copy"_s, file, prepared});
    QVERIFY2(intoPrepared.exitCode == 0, qPrintable(described(intoPrepared)));
    QCOMPARE(everyRow(prepared), original);
}

void TestQuilletDbServer::copyRefusesADatabaseWithRows() {
    testsupport::TempFolder folder;
    const QString file = folder.path(u"desk.dll"_s);
    // A small file demo to copy from.
    QCOMPARE(runDb({u"demo"_s, file, u"--items"_s, u"20"_s, u"--people"_s, u"5"_s, u"--lendings"_s,
                    u"30"_s})
                 .exitCode,
             0);
    const QString url = newDatabase(u"has_rows"_s);
    // The target server database already holds demo rows.
    QCOMPARE(runDb({u"demo"_s, url, u"--items"_s, u"10"_s, u"--people"_s, u"5"_s, u"--lendings"_s,
                    u"10"_s})
                 .exitCode,
             0);
    const QStringList before = everyRow(url);
    const Run copy = runDb({u"copy"_s, file, url});
    // copy exits 1 with "already holds rows", and the snapshot below shows the target is
    // unchanged.
    QVERIFY2(copy.exitCode == 1 && copy.err.contains(u"already holds rows"_s),
             qPrintable(described(copy)));
    QCOMPARE(everyRow(url), before);

    // A database with other tables of its own is left alone as well.
    const QString other = newDatabase(u"other_tables"_s);
    // A base_book table with a different column stands in the way.
    QVERIFY(testsupport::sharedServer().psql(u"other_tables"_s,
                                             u"create table base_book (x integer)"_s));
    const Run intoOther = runDb({u"copy"_s, file, other});
    QVERIFY2(intoOther.exitCode == 1 && intoOther.err.contains(u"not as the program needs"_s),
             qPrintable(described(intoOther)));
    platform::Connection db;
    open(db, other);
    // The only table left is the one created by hand, so the refused copy created nothing.
    QCOMPARE(db.objectNames(u"table"_s), QStringList{u"base_book"_s});
}

void TestQuilletDbServer::deskRoleWorksRowsButChangesNoSchema() {
    const QString url = newDatabase(u"desk_role"_s);
    // init with --desk-role creates a login role named desk_t, and its output names that role.
    const Run made = runDb({u"init"_s, url, u"--desk-role"_s, u"desk_t"_s});
    QVERIFY2(made.exitCode == 0, qPrintable(described(made)));
    QVERIFY2(made.out.contains(u"desk_t"_s), qPrintable(described(made)));
    testsupport::PgServer& server = testsupport::sharedServer();
    QString attributes;
    QVERIFY(server.psql(u"postgres"_s,
                        u"select rolcanlogin, rolsuper, rolcreatedb, rolcreaterole, rolreplication,"
                        u" rolbypassrls from pg_roles where rolname = 'desk_t'"_s,
                        &attributes));
    // The psql output is pipe-separated: the role can log in, but is not a superuser and cannot
    // create databases or roles, replicate or bypass row security.
    QCOMPARE(attributes.trimmed(), u"t|f|f|f|f|f"_s);

    // The desk works as the program does: reads, adds, changes and deletes rows, reads views.
    platform::Connection desk;
    // This connects as desk_t rather than as the administrator.
    open(desk, server.url(u"desk_role"_s, u"desk_t"_s));
    platform::Query q(&desk);
    q.setSql(u"select * from base_book where oid = 0"_s);
    q.open();
    q.append();
    q.fieldByName(u"onm"_s).setAsString(u"台灯"_s);
    q.post();
    // The new item's key is kept for the lending's bookid.
    const qint64 item = q.fieldByName(u"oid"_s).asInteger();
    q.close();
    q.setSql(u"select * from bill_lend where oid = 0"_s);
    q.open();
    q.append();
    q.fieldByName(u"bookid"_s).setAsInteger(item);
    q.fieldByName(u"usr"_s).setAsString(u"张三"_s);
    q.fieldByName(u"fromdt"_s).setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime()));
    q.post();
    q.close();
    // Each statement must open as desk_t; a lack of read rights on a view or table would fail
    // here.
    for (const auto& statement :
         {u"select * from v_bill_lend where 1=1"_s, u"select * from v_bill_lend_over where 1=1"_s,
          u"select * from param where oid = 1"_s, u"select * from base_usr where 1=1"_s}) {
        q.setSql(statement);
        q.open();
        q.close();
    }
    // The program reads the schema version at start and renews through the renewal table.
    QCOMPARE(desk.schemaVersion(), schema::CurrentVersion);
    q.setSql(u"select * from bill_renew where oid = 0"_s);
    q.open();
    q.append();
    // The lending added above is the one with key 1, which the delete below removes, counting one
    // row.
    q.fieldByName(u"lendid"_s).setAsInteger(1);
    q.post();
    q.close();
    // The desk role must also be able to take a row lock on the item it added.
    desk.lockRow(u"base_book"_s, item);
    platform::Query remove(&desk);
    remove.setSql(u"delete from bill_lend where oid = 1"_s);
    QCOMPARE(remove.execSql(), 1);

    // Nothing of the schema can be changed, nor the views written.
    const QStringList refused = {
        u"create table extra (x integer)"_s,
        u"alter table base_book add column extra integer"_s,
        u"drop table bill_lend"_s,
        u"drop view v_bill_lend"_s,
        u"create index ix_extra on base_book (onm)"_s,
        u"truncate base_usr"_s,
        u"create view v_extra as select 1"_s,
        u"insert into v_bill_lend (usr) values ('x')"_s,
        u"alter table base_book rename to books"_s,
        u"comment on table base_book is 'x'"_s,
        u"create schema extra"_s,
    };
    for (const QString& sql : refused) {
        bool wasRefused = false;
        // wasRefused becomes true only when a DbError is thrown; any statement that succeeds fails
        // the check with its text.
        try {
            desk.executeNative(sql);
        } catch (const platform::DbError&) {
            wasRefused = true;
        }
        QVERIFY2(wasRefused, qPrintable(sql));
    }
    // The desk connection is closed before the checks made as administrator.
    desk.close();
    platform::Connection admin;
    open(admin, url);
    QVERIFY(schema::checkSchema(admin).empty());
    // init itself adds no items, so the single row is the item desk_t added.
    QCOMPARE(admin.nativeValue(u"select count(*) from base_book"_s).toInt(), 1);

    // A second init with the same role name on another empty database fails whole.
    const QString second = newDatabase(u"desk_role_again"_s);
    // The role already exists from the first init, so this init exits 1 and its error names the
    // role.
    const Run again = runDb({u"init"_s, second, u"--desk-role"_s, u"desk_t"_s});
    QVERIFY2(again.exitCode == 1 && again.err.contains(u"desk_t"_s), qPrintable(described(again)));
    platform::Connection empty;
    open(empty, second);
    // No tables remain, so the failed init left no partial schema behind.
    QVERIFY(empty.objectNames(u"table"_s).isEmpty());
}

void TestQuilletDbServer::upgradeBringsAnOlderServerDatabaseUpToDate() {
    const QString url = newDatabase(u"old_desks"_s);
    const Run made = runDb({u"init"_s, url, u"--desk-role"_s, u"desk_old"_s});
    QVERIFY2(made.exitCode == 0, qPrintable(described(made)));
    // As an older tool left it: no renewal table, no due-soon view, version 0; and a row.
    {
        platform::Connection db;
        open(db, url);
        // These steps put the database back to what an older tool left: no renewal table, no
        // due-soon view, version 0.
        db.executeNative(u"drop view v_bill_lend_due"_s);
        db.executeNative(u"drop table bill_renew"_s);
        db.setSchemaVersion(0);
        // This row is looked for in the backup later, to show the backup holds the data from
        // before the upgrade.
        db.executeNative(u"insert into base_usr (usr, py) values ('O''Brien', 'ob')"_s);
    }

    testsupport::TempFolder folder;
    // The upgrade runs with the temp folder as working directory, and the backup of the server
    // database is written into that folder.
    const auto upgrade = [&] { return runDb({u"upgrade"_s, url}, folder.path(QString())); };
    const Run upgraded = upgrade();
    QVERIFY2(upgraded.exitCode == 0, qPrintable(described(upgraded)));
    {
        platform::Connection db;
        open(db, url);
        QCOMPARE(db.schemaVersion(), schema::CurrentVersion);
        const auto problems = schema::checkSchema(db);
        QVERIFY2(problems.empty(),
                 qPrintable(QStringList(problems.begin(), problems.end()).join(u"; "_s)));
    }
    // The backup beside the tool holds the rows as they were and opens with the program's
    // password.
    const QStringList backups =
        QDir(folder.path(QString())).entryList({u"old_desks-v0-before-upgrade-*.dll"_s});
    QCOMPARE(backups.size(), 1);
    {
        platform::Connection copy;
        // The backup is a local file, so it opens through the file connection string.
        open(copy, folder.path(backups.front()));
        QCOMPARE(
            copy.nativeValue(u"select count(*) from base_usr where usr = 'O''Brien'"_s).toInt(), 1);
    }
    // The desks renew on the upgraded server.
    platform::Connection desk;
    // desk_old was created before bill_renew and v_bill_lend_due existed. Writing and reading them
    // here shows the upgrade gave the role rights on both.
    open(desk, testsupport::sharedServer().url(u"old_desks"_s, u"desk_old"_s));
    QCOMPARE(desk.schemaVersion(), schema::CurrentVersion);
    platform::Query renew(&desk);
    renew.setSql(u"select * from bill_renew where oid = 0"_s);
    renew.open();
    renew.append();
    renew.fieldByName(u"lendid"_s).setAsInteger(1);
    renew.post();
    renew.close();
    renew.setSql(u"select * from v_bill_lend_due where 1=1"_s);
    renew.open();

    // Once the schema is current, a second upgrade succeeds and reports nothing to do.
    const Run again = upgrade();
    QVERIFY2(again.exitCode == 0 && again.out.contains(u"nothing to do"_s),
             qPrintable(described(again)));
}

// QTEST_MAIN makes the application object and runs the slots in declared order.
QTEST_MAIN(TestQuilletDbServer)
#include "tst_quilletdb_server.moc"
