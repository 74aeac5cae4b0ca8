/*
 * Exercises the platform Connection against real encrypted database files in temporary folders. It
 * covers reading the connection string, failures to open or create, and the on-disk format as the
 * sqlcipher command-line tool sees it. It also covers lock timeouts, read-only and full files,
 * transactions, schema introspection and BulkInsert. Most slots build a fresh database through
 * fixture::createDatabase, which returns the file path and leaves the passed connection usable for
 * statements. Failures arrive as DbError exceptions whose message is checked by its fixed prefix,
 * with the engine's own text following in parentheses.
 */
#include "PlatformFixture.h"
#include "platform/data/DateConv.h"
#include "platform/data/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace platform;

// The connection: its string, opening and creating encrypted files, the busy timeout,
// transactions, introspection and bulk inserts.
class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    // Each _data slot feeds rows to the slot of the same name through QTest's data-driven
    // mechanism, and QFETCH reads the columns in the order addColumn declared them.
    void connectionString_data();
    void connectionString();
    void openFailures_data();
    void openFailures();
    void failedOpenLeavesTheConnectionClosed();
    void createRefusesAnExistingFile();
    void fileIsAStandardSqlcipherFile();
    void busyWriteFailsAfterTheTimeout();
    void readOnlyFile();
    void fullDatabase();
    void transactions();
    void introspection();
    void bulkInsert();
    void statementErrorsCarryTheEngineMessage();
};

void TestDatabase::connectionString_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("password");
    // Two password keys appear here: only the one ending in Database Password sets
    // databasePassword, while the plain Password key with its empty quoted value is ignored.
    QTest::newRow("the program's string")
        << u"Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source=/opt/q/tolvane.dll;"
           "Persist Security Info=True;Jet OLEDB:Database Password=Zx#5678"_s
        << u"/opt/q/tolvane.dll"_s << u"Zx#5678"_s;
    QTest::newRow("keys in any case, blanks around")
        << u"data source = C:\\Q\\tolvane.dll ; JET OLEDB:DATABASE PASSWORD=pw"_s
        << u"C:\\Q\\tolvane.dll"_s << u"pw"_s;
    // A quoted value may hold ';', and a doubled quote inside it stands for one quote, so the data
    // source comes out with single quotes around c.
    QTest::newRow("quoted value holding ; and a doubled quote")
        << u"Data Source=\"/tmp/a;b \"\"c\"\".db\";Jet OLEDB:Database Password=\"x;y\""_s
        << u"/tmp/a;b \"c\".db"_s << u"x;y"_s;
    // Only the first '=' separates key from value, so everything after it, a=b, is the password.
    QTest::newRow("password with =")
        << u"Jet OLEDB:Database Password=a=b;Data Source=f"_s << u"f"_s << u"a=b"_s;
    // The plain Password key alone sets no database password, so databasePassword stays a null
    // QString.
    QTest::newRow("user password is not the database password")
        << u"Password=secret;Data Source=f"_s << u"f"_s << QString();
    // An empty string is not an error; both parsed parts are simply empty.
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestDatabase::connectionString() {
    QFETCH(QString, text);
    QFETCH(QString, dataSource);
    QFETCH(QString, password);
    Connection c;
    c.setConnectionString(text);
    // The text is kept exactly as given, not rebuilt from its parts, which is why the row with
    // blanks and mixed case still compares equal.
    QCOMPARE(c.connectionString(), text);
    QCOMPARE(c.dataSource(), dataSource);
    QCOMPARE(c.databasePassword(), password);
}

void TestDatabase::openFailures_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("missing file") << u"missing"_s;
    QTest::newRow("wrong password") << u"password"_s;
    QTest::newRow("text file") << u"text"_s;
    QTest::newRow("empty file") << u"empty"_s;
    QTest::newRow("directory") << u"directory"_s;
    QTest::newRow("no data source") << u"none"_s;
}

void TestDatabase::openFailures() {
    QFETCH(QString, what);
    testsupport::TempFolder folder;
    QString path = folder.path(u"tolvane.dll"_s);
    // Every case uses the fixture password except 'password', which first builds a real database
    // and then opens it with a password one character off.
    QString password = fixture::password();
    if (what == u"password") {
        // A separate connection creates the file so that c below starts out closed.
        Connection maker;
        fixture::createDatabase(folder, maker);
        password = u"Zx#5679"_s;
    } else if (what == u"text") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Many lines of plain text give a file that is neither empty nor a database.
        file.write(QByteArray("Provider=this is not a database\n").repeated(100));
    } else if (what == u"empty") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (what == u"directory") {
        // A directory stands where the database file should be.
        QVERIFY(QDir(folder.root()).mkdir(u"tolvane.dll"_s));
    } else if (what == u"none") {
        // An empty path yields a connection string with no data source.
        path.clear();
    }
    Connection c;
    c.setConnectionString(connectionStringFor(path, password));
    try {
        c.open();
        QFAIL("open succeeded");
    } catch (const DbError& e) {
        // Either of two fixed prefixes is accepted, and every message must end in ')' because the
        // engine's detail is appended in parentheses.
        QVERIFY2(e.message().startsWith(u"无法打开数据库文件"_s) ||
                     e.message().startsWith(u"连接字符串中没有数据库文件"_s),
                 qPrintable(e.message()));
        QVERIFY2(e.message().endsWith(u')'), qPrintable(e.message()));
    }
    QVERIFY(!c.isOpen());
    if (what == u"missing")
        QVERIFY2(!QFileInfo::exists(path), "open must never create the file");
    if (what == u"empty")
        QCOMPARE(QFileInfo(path).size(), 0);
}

void TestDatabase::failedOpenLeavesTheConnectionClosed() {
    testsupport::TempFolder folder;
    Connection c;
    const QString path = fixture::createDatabase(folder, c);
    c.close();
    c.close(); // nothing on a closed connection
    c.open();
    QVERIFY(c.isOpen());
    c.setConnectionString(connectionStringFor(path, u"wrong"_s));
    // A failed open on a connection that was open must close it, so later statements throw instead
    // of running against the earlier session.
    QVERIFY_THROWS_EXCEPTION(DbError, c.open());
    QVERIFY(!c.isOpen());
    QVERIFY_THROWS_EXCEPTION(DbError, c.executeNative(u"select 1"_s));
}

void TestDatabase::createRefusesAnExistingFile() {
    testsupport::TempFolder folder;
    Connection c;
    const QString path = fixture::createDatabase(folder, c);
    c.executeNative(u"insert into base_usr (usr) values ('kept')"_s);
    c.close();
    // create on an existing file throws and must not truncate it, because reopening still finds
    // the row written before.
    QVERIFY_THROWS_EXCEPTION(DbError, c.create());
    c.open();
    QCOMPARE(c.nativeValue(u"select usr from base_usr"_s).toString(), u"kept"_s);
}

void TestDatabase::fileIsAStandardSqlcipherFile() {
    testsupport::TempFolder folder;
    Connection c;
    const QString path = fixture::createDatabase(folder, c);
    c.executeNative(u"insert into base_usr (usr) values ('Ingrid')"_s);
    c.close();

    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(!raw.readAll().contains("Ingrid")); // encrypted on disk
    raw.close();

    // The external check is skipped when the tool is missing, after the in-process check above has
    // already run.
    const QString tool = QStandardPaths::findExecutable(u"sqlcipher"_s);
    if (tool.isEmpty())
        QSKIP("the sqlcipher command-line tool is not installed");
    // The tool is fed a script on stdin, and closing the write channel tells it input has ended.
    // Stdout and stderr are joined because its error text may go to either.
    const auto run = [&](const QByteArray& script) {
        QProcess process;
        process.start(tool, {path});
        process.write(script);
        process.closeWriteChannel();
        process.waitForFinished(30000);
        return process.readAllStandardOutput() + process.readAllStandardError();
    };
    const QByteArray withKey = run("PRAGMA key='Zx#5678';\nselect usr from base_usr;\n");
    QVERIFY2(withKey.contains("Ingrid"), withKey.constData());
    // Without a key the tool must fail with its not-a-database error rather than read the data.
    const QByteArray withoutKey = run("select usr from base_usr;\n");
    QVERIFY2(!withoutKey.contains("Ingrid"), withoutKey.constData());
    QVERIFY2(withoutKey.contains("not a database"), withoutKey.constData());
}

void TestDatabase::busyWriteFailsAfterTheTimeout() {
    testsupport::TempFolder folder;
    Connection first;
    const QString path = fixture::createDatabase(folder, first);
    // One second keeps the test short, and the expected message names this same wait.
    first.setTimeoutSeconds(1);
    Connection other;
    other.setConnectionString(first.connectionString());
    other.open();
    other.beginImmediate(); // another program holds the write lock

    Query query(&first);
    query.setSql(u"select * from base_usr where oid = 0"_s);
    query.open(); // reading still works
    query.append();
    query.fieldByName(u"usr"_s).setAsString(u"Ines"_s);
    try {
        query.post();
        QFAIL("the post did not wait for the lock");
    } catch (const DbError& e) {
        // The fixed text contains the waited seconds, 1 here, and the engine's reason follows in
        // parentheses.
        QVERIFY2(e.message().startsWith(u"数据库正被其他程序使用，等待 1 秒后仍无法完成操作。"_s),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"(database is locked)"_s), qPrintable(e.message()));
    }
    QCOMPARE(query.state(), Query::State::Insert); // the row is kept for another try
    // Starting a write transaction also fails while the lock is held, and leaves first with no
    // transaction open.
    QVERIFY_THROWS_EXCEPTION(DbError, first.beginImmediate());
    QVERIFY(!first.inTransaction());

    // Once the other connection releases its lock, the same pending insert posts, and the other
    // connection counts exactly one row.
    other.rollback();
    query.post();
    QCOMPARE(query.fieldByName(u"usr"_s).asString(), u"Ines"_s);
    QCOMPARE(other.nativeValue(u"select count(*) from base_usr"_s).toInt(), 1);
}

void TestDatabase::readOnlyFile() {
    testsupport::TempFolder folder;
    Connection c;
    const QString path = fixture::createDatabase(folder, c);
    c.close();
    // Only read bits remain. A user who can still write to the file would make the test
    // meaningless, so it is skipped.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    if (QFileInfo(path).isWritable())
        QSKIP("this user may write to read-only files");
    // A read-only file still opens and reads work; only the write fails, with its own prefix.
    c.open();
    QCOMPARE(c.nativeValue(u"select count(*) from base_usr"_s).toInt(), 0);
    try {
        c.executeNative(u"insert into base_usr (usr) values ('x')"_s);
        QFAIL("wrote to a read-only file");
    } catch (const DbError& e) {
        QVERIFY2(e.message().startsWith(u"数据库文件是只读的"_s), qPrintable(e.message()));
    }
}

void TestDatabase::fullDatabase() {
    testsupport::TempFolder folder;
    Connection c;
    fixture::createDatabase(folder, c);
    // The engine reports a database that may not grow as full, as it does a full disk.
    const int pages = c.nativeValue(u"pragma page_count"_s).toInt();
    // Capping the page count at its current value makes any insert that needs a new page fail.
    c.executeNative(u"pragma max_page_count = %1"_s.arg(pages));
    Query query(&c);
    query.setSql(u"select * from things"_s);
    query.open();
    query.append();
    // A note of 100000 characters is far larger than a page, so post has to allocate pages.
    query.fieldByName(u"note"_s).setAsString(QString(100000, u'x'));
    try {
        query.post();
        QFAIL("posted");
    } catch (const DbError& e) {
        QVERIFY2(e.message().startsWith(u"磁盘空间已满，无法保存修改。("_s),
                 qPrintable(e.message()));
    }
    // The failed post leaves no partial row behind.
    QCOMPARE(c.nativeValue(u"select count(*) from things"_s).toInt(), 0);
}

void TestDatabase::transactions() {
    testsupport::TempFolder folder;
    Connection c;
    fixture::createDatabase(folder, c);
    const auto count = [&] { return c.nativeValue(u"select count(*) from base_usr"_s).toInt(); };
    {
        // A Transaction that is never committed rolls back when it goes out of scope, so the
        // insert inside is lost.
        Transaction t(c);
        QVERIFY(c.inTransaction());
        c.executeNative(u"insert into base_usr (usr) values ('dropped')"_s);
    }
    QVERIFY(!c.inTransaction());
    QCOMPARE(count(), 0);
    {
        Transaction t(c);
        c.executeNative(u"insert into base_usr (usr) values ('kept')"_s);
        t.commit();
    }
    QCOMPARE(count(), 1);
    c.rollback(); // nothing when no transaction is open
    // beginImmediate and rollback also work directly, without the Transaction guard.
    c.beginImmediate();
    c.executeNative(u"delete from base_usr"_s);
    c.rollback();
    QCOMPARE(count(), 1);
}

void TestDatabase::introspection() {
    testsupport::TempFolder folder;
    Connection c;
    fixture::createDatabase(folder, c);
    c.executeNative(u"create index ix_usr on base_usr (usr)"_s);
    // objectNames lists the names of one kind in name order: four tables, one view and the single
    // index created above.
    QCOMPARE(c.objectNames(u"table"_s),
             (QStringList{u"base_book"_s, u"base_usr"_s, u"bill_lend"_s, u"things"_s}));
    QCOMPARE(c.objectNames(u"view"_s), QStringList{u"v_bill_lend"_s});
    QCOMPARE(c.objectNames(u"index"_s), QStringList{u"ix_usr"_s});

    // Columns come back in declaration order, with the declared type text and the default text as
    // written, and primaryKey set only on oid.
    const std::vector<ColumnInfo> columns = c.columnsOf(u"base_book"_s);
    QCOMPARE(columns.size(), size_t(9));
    QCOMPARE(columns[0].name, u"oid"_s);
    QVERIFY(columns[0].primaryKey);
    QCOMPARE(columns[1].declaredType, u"VARCHAR(255)"_s);
    QCOMPARE(columns[7].declaredType, u"DATETIME"_s);
    QCOMPARE(columns[8].name, u"status"_s);
    QCOMPARE(columns[8].defaultValue, u"1"_s);
    QVERIFY(!columns[8].primaryKey);
    // Views are described too, and an unknown name gives an empty list rather than an error.
    QCOMPARE(c.columnsOf(u"v_bill_lend"_s).size(), size_t(12));
    QVERIFY(c.columnsOf(u"no_such_table"_s).empty());
    // The engine's integrity check returns the text ok for a sound file.
    QCOMPARE(c.integrityCheck(), u"ok"_s);
}

void TestDatabase::bulkInsert() {
    testsupport::TempFolder folder;
    Connection c;
    fixture::createDatabase(folder, c);
    const QDateTime stamp(QDate(2026, 3, 9), QTime(17, 41, 53));
    {
        Transaction t(c);
        // Column names are given once, and each add supplies values in that same order.
        BulkInsert rows(c, u"things"_s,
                        {u"name"_s, u"qty"_s, u"price"_s, u"stamp"_s, u"done"_s, u"note"_s});
        for (int i = 0; i < 1000; ++i)
            rows.add({u"n%1"_s.arg(i), i, 1.5 * i, stamp.addDays(i), i % 2 == 0, QVariant()});
        // A row with fewer values than columns throws, yet the transaction can still commit the
        // rows added before it.
        QVERIFY_THROWS_EXCEPTION(DbError, rows.add({u"too few"_s}));
        t.commit();
    }
    QCOMPARE(c.nativeValue(u"select count(*) from things"_s).toInt(), 1000);
    // Date-times are stored as day numbers, which is why the column type is real and not text.
    QCOMPARE(c.nativeValue(u"select typeof(stamp) from things where qty = 3"_s).toString(),
             u"real"_s);
    QCOMPARE(c.nativeValue(u"select sum(done) from things"_s).toInt(), 500);
    QCOMPARE(c.nativeValue(u"select count(*) from things where note is null"_s).toInt(), 1000);

    Query query(&c);
    query.setSql(u"select * from things where qty = 999"_s);
    query.open();
    // Reading through Query turns the stored day number back into the same date-time, to the
    // second.
    QCOMPARE(query.fieldByName(u"stamp"_s).asDateTime(), stamp.addDays(999));
    // 1.5 * 999 = 1498.5, which a double holds exactly, so exact comparison is valid.
    QCOMPARE(query.fieldByName(u"price"_s).asFloat(), 1498.5);
    QCOMPARE(query.fieldByName(u"name"_s).asString(), u"n999"_s);
}

void TestDatabase::statementErrorsCarryTheEngineMessage() {
    testsupport::TempFolder folder;
    Connection c;
    fixture::createDatabase(folder, c);
    Query query(&c);
    query.setSql(u"select * from base_usr where nosuchcolumn = 1"_s);
    try {
        query.open();
        QFAIL("opened");
    } catch (const DbError& e) {
        // The whole message is a fixed prefix followed by the engine's text in parentheses.
        QCOMPARE(e.message(), u"数据库无法执行该语句。(no such column: nosuchcolumn)"_s);
    }
    // A failed open leaves the query inactive, so it can be given new SQL and opened again.
    QVERIFY(!query.active());
    query.setSql(u"select * from no_such_table"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, query.open());
}

// A GUI-less application object is enough for QProcess and file access.
QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
