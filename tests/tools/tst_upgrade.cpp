// Schema versions: quillet-db upgrade run as the user runs it, on a file made by the first
// program, on one already up to date and on files it must refuse; the upgrade steps in-process
// giving the same file a new one gets; and check telling the two versions apart.
#include "schema/SchemaFixture.h"

#include "platform/data/DbError.h"
#include "schema/SchemaCheck.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

using Run = testsupport::ProgramRun;
using testsupport::described;

Run runDb(const QStringList& arguments, const QString& workingDirectory = {}) {
    return testsupport::runProgram(QStringLiteral(QUILLET_DB_PATH), arguments, workingDirectory);
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray hashOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A file as the first program's tool made it: version 0, no renewals, with an item and a
// lending in it.
void makeOriginalFile(const QString& path) {
    platform::Connection db;
    db.setConnectionString(schema::connectionString(path));
    db.create();
    platform::Transaction transaction(db);
    schema::createSchemaAt(db, schema::OriginalVersion, u"青松书屋"_s, u"图书"_s);
    db.executeNative(u"insert into base_book (oid, ono, onm, usr, fromdt) "
                     "values (7, 'A7', '论语', '张三', 45300)"_s);
    db.executeNative(u"insert into bill_lend (oid, bookid, usr, fromdt, todt) "
                     "values (3, 7, '张三', 45300, 45307)"_s);
    transaction.commit();
}

struct Opened {
    explicit Opened(const QString& path) {
        db.setConnectionString(schema::connectionString(path));
        db.open();
    }
    platform::Connection db;
};

// The file's schema as the engine keeps it: every object's definition, sorted.
QStringList definitions(platform::Connection& db) {
    QStringList all;
    for (const QString& type : {u"table"_s, u"view"_s, u"index"_s})
        for (const QString& name : db.objectNames(type))
            all << db.nativeValue(u"select sql from sqlite_master where name = '%1'"_s.arg(name))
                       .toString();
    all.sort();
    return all;
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    void upgradesAnOriginalFile();
    void upToDateFileIsLeftAlone();
    void refusesWhatItCannotUpgrade_data();
    void refusesWhatItCannotUpgrade();
    void failedStepLeavesTheFileAsItWas();
    void upgradedFileEqualsANewOne();
};

void TestUpgrade::upgradesAnOriginalFile() {
    testsupport::TempFolder folder;
    const QString path = folder.path(u"tolvane.dll"_s);
    makeOriginalFile(path);

    const Run before = runDb({u"check"_s, path});
    QVERIFY2(before.exitCode == 0, qPrintable(described(before)));
    QVERIFY2(before.out.contains(u"Schema version 0, older than the current 1"_s) &&
                 before.out.contains(u"quillet-db upgrade"_s),
             qPrintable(described(before)));

    const Run upgraded = runDb({u"upgrade"_s, path});
    QVERIFY2(upgraded.exitCode == 0, qPrintable(described(upgraded)));
    QVERIFY2(upgraded.out.contains(u"from schema version 0 to 1"_s), qPrintable(upgraded.out));

    // The backup beside it: the file as it was, named after it and its version.
    const QStringList files = filesIn(folder.root());
    QCOMPARE(files.size(), 2);
    const QString backup = files.filter(u"-v0-before-upgrade-"_s).value(0);
    QVERIFY2(backup.startsWith(u"tolvane-v0-before-upgrade-"_s) && backup.endsWith(u".dll"_s),
             qPrintable(files.join(u' ')));
    QVERIFY2(upgraded.out.contains(backup), qPrintable(upgraded.out));
    {
        Opened old(folder.path(backup));
        QCOMPARE(old.db.schemaVersion(), 0);
        QVERIFY(!old.db.objectNames(u"table"_s).contains(u"bill_renew"_s));
        QCOMPARE(old.db.nativeValue(u"select onm from base_book where oid = 7"_s).toString(),
                 u"论语"_s);
    }
    {
        Opened now(path);
        QCOMPARE(now.db.schemaVersion(), schema::CurrentVersion);
        QVERIFY(schema::checkSchema(now.db).empty());
        QVERIFY(now.db.objectNames(u"table"_s).contains(u"bill_renew"_s));
        QVERIFY(now.db.objectNames(u"view"_s).contains(u"v_bill_lend_due"_s));
        QCOMPARE(now.db.nativeValue(u"select usr from bill_lend where oid = 3"_s).toString(),
                 u"张三"_s);
        QCOMPARE(now.db.nativeValue(u"select company from param where oid = 1"_s).toString(),
                 u"青松书屋"_s);
    }
    const Run after = runDb({u"check"_s, path});
    QVERIFY2(after.exitCode == 0 && after.out.contains(u"Schema version 1, the current one."_s),
             qPrintable(described(after)));
}

// Upgrading twice: the second run changes nothing and makes no backup.
void TestUpgrade::upToDateFileIsLeftAlone() {
    testsupport::TempFolder folder;
    const QString path = folder.path(u"tolvane.dll"_s);
    QCOMPARE(runDb({u"init"_s, path}).exitCode, 0);
    const QByteArray hash = hashOf(path);
    const Run run = runDb({u"upgrade"_s, path});
    QVERIFY2(run.exitCode == 0 && run.out.contains(u"nothing to do"_s), qPrintable(described(run)));
    QCOMPARE(hashOf(path), hash);
    QCOMPARE(filesIn(folder.root()), QStringList{u"tolvane.dll"_s});
}

void TestUpgrade::refusesWhatItCannotUpgrade_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("text file") << u"garbage"_s << u"cannot be opened"_s;
    QTest::newRow("empty file") << u"empty"_s << u"cannot be opened"_s;
    QTest::newRow("other password") << u"password"_s << u"cannot be opened"_s;
    QTest::newRow("database without the tables") << u"bare"_s << u"Table base_book is missing."_s;
    QTest::newRow("newer version") << u"newer"_s << u"schema version 9"_s;
    QTest::newRow("missing file") << u"missing"_s << u"does not exist"_s;
}

// Each is refused with a message naming the problem; the file stays byte for byte as it was and
// no backup is made.
void TestUpgrade::refusesWhatItCannotUpgrade() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    testsupport::TempFolder folder;
    const QString path = folder.path(u"tolvane.dll"_s);
    if (kind == u"garbage"_s || kind == u"empty"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == u"garbage"_s)
            file.write(QByteArray(5000, 'x') + "SQLite format 3");
    } else if (kind != u"missing"_s) {
        platform::Connection db;
        db.setConnectionString(kind == u"password"_s
                                   ? platform::connectionStringFor(path, u"another"_s)
                                   : schema::connectionString(path));
        db.create();
        if (kind == u"password"_s || kind == u"newer"_s)
            schema::createSchema(db, u"x"_s, u"y"_s);
        if (kind == u"newer"_s)
            db.setSchemaVersion(9);
        if (kind == u"bare"_s)
            db.executeNative(u"create table notes (oid integer primary key, body text)"_s);
    }
    const QByteArray hash = hashOf(path);
    const QStringList files = filesIn(folder.root());

    const Run run = runDb({u"upgrade"_s, path});
    QVERIFY2(run.exitCode == 1, qPrintable(described(run)));
    QVERIFY2(run.err.contains(message) && run.err.contains(u"tolvane.dll"_s),
             qPrintable(described(run)));
    QCOMPARE(hashOf(path), hash);
    QCOMPARE(filesIn(folder.root()), files);
}

// A step that fails half-way (the name of the new view is taken) rolls back the whole upgrade:
// the table made before it is gone again and the version stays; the backup made first remains.
void TestUpgrade::failedStepLeavesTheFileAsItWas() {
    testsupport::TempFolder folder;
    const QString path = folder.path(u"tolvane.dll"_s);
    makeOriginalFile(path);
    {
        Opened file(path);
        file.db.executeNative(u"create table v_bill_lend_due (note text)"_s);
    }
    const Run run = runDb({u"upgrade"_s, path});
    QVERIFY2(run.exitCode == 1, qPrintable(described(run)));
    QVERIFY2(run.err.contains(u"v_bill_lend_due"_s), qPrintable(described(run)));
    Opened file(path);
    QCOMPARE(file.db.schemaVersion(), 0);
    QVERIFY(!file.db.objectNames(u"table"_s).contains(u"bill_renew"_s));
    QVERIFY(file.db.objectNames(u"index"_s).filter(u"bill_renew"_s).isEmpty());
    QCOMPARE(file.db.integrityCheck(), u"ok"_s);
    QCOMPARE(filesIn(folder.root()).filter(u"before-upgrade"_s).size(), 1);
}

// Each step runs once, and the upgraded file holds exactly what a new file holds.
void TestUpgrade::upgradedFileEqualsANewOne() {
    testsupport::TempFolder folder;
    const QString oldPath = folder.path(u"old.dll"_s);
    makeOriginalFile(oldPath);
    Opened upgraded(oldPath);
    {
        platform::Transaction transaction(upgraded.db);
        schema::upgradeSchema(upgraded.db);
        schema::upgradeSchema(upgraded.db); // nothing more the second time
        transaction.commit();
    }
    testsupport::SchemaFile fresh;
    QCOMPARE(upgraded.db.schemaVersion(), fresh.db.schemaVersion());
    QCOMPARE(definitions(upgraded.db), definitions(fresh.db));
    QVERIFY_THROWS_EXCEPTION(platform::DbError, schema::upgradeSchema(upgraded.db, 0));
    QVERIFY_THROWS_EXCEPTION(platform::DbError,
                             schema::upgradeSchema(upgraded.db, schema::CurrentVersion + 1));
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
