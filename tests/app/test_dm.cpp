// Start-up: where the database is looked for, the showsql switch, and every way opening fails.
#include "app/dmU.h"
#include "platform/data/Database.h"
#include "platform/os/Clock.h"
#include "schema/Schema.h"
#include "support/ScriptedUi.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Tests how Tdm starts up: appDirOf cuts an executable path down to its folder, and
// DataModuleCreate opens tolvane.dll in that folder, reads the defaults and schema version, and
// sets ShowSql from the first argument. Each test builds a fresh database in a TempFolder with
// makeDatabase and runs Tdm under a ScriptedUi, whose verifyDone must pass at the end. A failing
// open must return false, show one raw box, leave the connection closed and have a quit already
// waiting for the event loop. MakeDailyBackup runs under a FixedClock, so the dated backup name is
// known in advance. kNoDatabaseTitle is the title text that failure box must carry.
const QString kNoDatabaseTitle = u"无法找到数据库，系统将关闭！"_s;

// A database made the way the database tool makes it, beside a pretend executable.
void makeDatabase(const QString& folder, const QString& password = u"Zx#5678"_s,
                  int version = schema::CurrentVersion) {
    // The connection string names tolvane.dll in the given folder with a database password.
    // DataModuleCreate must find the file under exactly that name, and the password test passes
    // another password so that opening fails.
    platform::Connection connection;
    connection.setConnectionString(
        u"Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source="_s + folder +
        u"/tolvane.dll;Persist Security Info=True;Jet OLEDB:Database Password="_s + password);
    // create() makes the file, then createSchemaAt writes the tables at the requested version with
    // the company name and item kind that the tests later compare with CompanyName and ItemKind.
    connection.create();
    schema::createSchemaAt(connection, version, u"公司名称"_s, u"图书"_s);
    // Closed here so that Tdm opens the file on its own connection.
    connection.close();
}

} // namespace

// Data-driven QtTest slots: each *_data method fills the rows that QFETCH reads in the slot of the
// same name.
class TestDm : public QObject {
    Q_OBJECT
private slots:
    void appDirKeepsTheSeparator_data();
    void appDirKeepsTheSeparator();
    void showSqlIsExactFirstArgument_data();
    void showSqlIsExactFirstArgument();
    void opensTheDatabaseBesideTheExecutable_data();
    void opensTheDatabaseBesideTheExecutable();
    void failingOpenTellsTheUserAndAsksToQuit_data();
    void failingOpenTellsTheUserAndAsksToQuit();
    void dailyBackupBesideTheDatabase();
    void readsTheSchemaVersionOnce_data();
    void readsTheSchemaVersionOnce();
};

// The expected folder keeps its trailing separator, so a bare name with no separator gives an
// empty QString rather than a dot or a slash.
void TestDm::appDirKeepsTheSeparator_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dir");
    QTest::newRow("unix") << u"/opt/quillet/bin/quillet"_s << u"/opt/quillet/bin/"_s;
    QTest::newRow("no folder") << u"quillet"_s << QString();
#ifdef Q_OS_WIN
    // On Windows the backslash and the drive colon both end the folder, so "C:quillet.exe" gives
    // "C:".
    QTest::newRow("windows") << u"C:\\Quillet\\quillet.exe"_s << u"C:\\Quillet\\"_s;
    QTest::newRow("drive only") << u"C:quillet.exe"_s << u"C:"_s;
#else
    // Only "/" separates here; ":" and "\\" are characters of a name like any other.
    QTest::newRow("colon in the file name") << u"/opt/bin/quillet:2"_s << u"/opt/bin/"_s;
    QTest::newRow("colons in folder and file")
        << u"/opt/v:1/bin/a:b:quillet"_s << u"/opt/v:1/bin/"_s;
    QTest::newRow("backslash in the file name") << u"/opt/bin/old\\quillet"_s << u"/opt/bin/"_s;
    QTest::newRow("drive-like name") << u"/home/c:quillet"_s << u"/home/"_s;
#endif
}

void TestDm::appDirKeepsTheSeparator() {
    QFETCH(QString, path);
    QFETCH(QString, dir);
    QCOMPARE(Tdm::appDirOf(path), dir);
}

// Only an exact "showsql" as the first entry turns ShowSql on. Other capitals, a leading slash or
// dash, a trailing blank or a later position all give false. Extra arguments after it do not
// matter.
void TestDm::showSqlIsExactFirstArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("showSql");
    QTest::newRow("none") << QStringList() << false;
    QTest::newRow("exact") << QStringList{u"showsql"_s} << true;
    QTest::newRow("exact, more after") << QStringList{u"showsql"_s, u"x"_s} << true;
    QTest::newRow("capitals") << QStringList{u"ShowSql"_s} << false;
    QTest::newRow("upper") << QStringList{u"SHOWSQL"_s} << false;
    QTest::newRow("slash") << QStringList{u"/showsql"_s} << false;
    QTest::newRow("dash") << QStringList{u"-showsql"_s} << false;
    QTest::newRow("second") << QStringList{u"x"_s, u"showsql"_s} << false;
    QTest::newRow("trailing blank") << QStringList{u"showsql "_s} << false;
}

void TestDm::showSqlIsExactFirstArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, showSql);
    testsupport::TempFolder folder;
    makeDatabase(folder.root());
    testsupport::ScriptedUi ui;
    // The list holds only the arguments, with no program name, so its first entry is the one being
    // compared. The executable path is used only for its folder, so "quillet" need not exist.
    Tdm dm(folder.path(u"quillet"_s), arguments);
    QVERIFY(dm.DataModuleCreate());
    QCOMPARE(dm.ShowSql, showSql);
    QVERIFY(ui.verifyDone());
}

// Folder and executable names that contain colons check, off Windows, that only "/" splits the
// path when the database is looked for.
void TestDm::opensTheDatabaseBesideTheExecutable_data() {
    QTest::addColumn<QString>("bin");
    QTest::addColumn<QString>("executable");
    QTest::newRow("plain") << u"bin"_s << u"quillet"_s;
#ifndef Q_OS_WIN
    QTest::newRow("colons in the names") << u"bin:1"_s << u"quillet:x"_s;
#endif
}

void TestDm::opensTheDatabaseBesideTheExecutable() {
    QFETCH(QString, bin);
    QFETCH(QString, executable);
    testsupport::TempFolder folder;
    // The database goes into a subfolder, not the temporary root, so that only the executable's
    // folder leads to it.
    QVERIFY(QDir(folder.root()).mkpath(bin));
    makeDatabase(folder.path(bin));
    testsupport::TempFolder elsewhere;
    // The working folder is moved elsewhere, so a lookup relative to the current folder would find
    // nothing.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.root()));

    testsupport::ScriptedUi ui;
    Tdm dm(folder.path(bin + u'/' + executable), {});
    const bool opened = dm.DataModuleCreate();
    // Restored before any check runs, because a failing QVERIFY returns at once and would leave
    // the process in the other folder.
    QDir::setCurrent(previous);

    QVERIFY(opened);
    // AppDir keeps its trailing slash, and dataSource is AppDir followed by tolvane.dll.
    QCOMPARE(dm.AppDir, folder.path(bin + u'/'));
    QVERIFY(dm.ADOConnectionMain.isOpen());
    QCOMPARE(dm.ADOConnectionMain.dataSource(), folder.path(bin + u"/tolvane.dll"_s));
    QCOMPARE(dm.CompanyName, u"公司名称"_s);
    QCOMPARE(dm.ItemKind, u"图书"_s);
    // Reading param row 1 through ADOQueryShare shows that the shared query runs on the opened
    // connection.
    dm.ADOQueryShare.setSql(u"select * from param where oid = 1"_s);
    dm.ADOQueryShare.open();
    QCOMPARE(dm.ADOQueryShare.recordCount(), 1);
    QVERIFY(ui.verifyDone());
}

// Five ways the file cannot be opened: it is absent, it has another password, it holds 8192 bytes
// of filler, it is zero bytes long, or a folder stands under its name.
void TestDm::failingOpenTellsTheUserAndAsksToQuit_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("missing file") << u"missing"_s;
    QTest::newRow("other password") << u"password"_s;
    QTest::newRow("not a database") << u"garbage"_s;
    QTest::newRow("empty file") << u"empty"_s;
    QTest::newRow("a directory") << u"directory"_s;
}

void TestDm::failingOpenTellsTheUserAndAsksToQuit() {
    QFETCH(QString, damage);
    testsupport::TempFolder folder;
    const QString file = folder.path(u"tolvane.dll"_s);
    // Each damage value builds its own case. "missing" builds nothing, so the folder holds no
    // tolvane.dll at all.
    if (damage == u"password"_s) {
        makeDatabase(folder.root(), u"another"_s);
    } else if (damage == u"garbage"_s || damage == u"empty"_s) {
        // For "empty" nothing is written, so QFile's destructor closes a zero-byte file.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (damage == u"garbage"_s)
            out.write(QByteArray(8192, 'x'));
    } else if (damage == u"directory"_s) {
        QVERIFY(QDir(folder.root()).mkdir(u"tolvane.dll"_s));
    }

    testsupport::ScriptedUi ui;
    // The sentence stands in the title bar and the single word in the body.
    // One OK button and no icon.
    ui.expectRawBox(u"提示"_s, kNoDatabaseTitle, platform::RawBoxOk | platform::RawBoxIconNone);
    Tdm dm(folder.path(u"quillet"_s), {});
    QVERIFY(!dm.DataModuleCreate());
    QVERIFY(ui.verifyDone());
    // A quit request is waiting: the event loop ends as soon as it starts.
    bool quitWasPosted = true;
    // If no quit had been posted, exec would block forever. After 10 s this timer clears the flag
    // and exits with 1, so the test fails instead of hanging.
    QTimer::singleShot(10000, [&] {
        quitWasPosted = false;
        QCoreApplication::exit(1);
    });
    // Returns at once when DataModuleCreate has already queued the quit.
    QCoreApplication::exec();
    QVERIFY(quitWasPosted);
    QVERIFY(!dm.ADOConnectionMain.isOpen());
    // The defaults are set on this path too.
    QCOMPARE(dm.CompanyName, u"公司名称"_s);
    QCOMPARE(dm.ItemKind, u"图书"_s);
    if (damage == u"missing"_s)
        QVERIFY(!QFile::exists(file)); // opening never creates the file
}

// The fixed clock makes the day's backup name predictable. Each call returns an empty QString on
// success and a message on failure.
void TestDm::dailyBackupBesideTheDatabase() {
    testsupport::TempFolder folder;
    makeDatabase(folder.root());
    platform::FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
    platform::setClock(&clock);
    // The scope guard resets the clock even when a check returns early, so later tests see the
    // real time again.
    const auto restoreClock = qScopeGuard([] { platform::setClock(nullptr); });
    testsupport::ScriptedUi ui;
    Tdm dm(folder.path(u"quillet"_s), {});
    QVERIFY(dm.DataModuleCreate());

    const QString today = folder.path(u"backup/tolvane-2024-03-01.dll"_s);
    QCOMPARE(dm.MakeDailyBackup(), QString());
    platform::Connection copy;
    // The copy is opened with the connection string built for the backup folder, with the file
    // name swapped, so it needs the same password. One param row shows it is a full database.
    copy.setConnectionString(Tdm::connectionString(folder.path(u"backup/"_s))
                                 .replace(u"tolvane.dll"_s, u"tolvane-2024-03-01.dll"_s));
    copy.open();
    QCOMPARE(copy.nativeValue(u"select count(*) from param"_s).toInt(), 1);
    copy.close();

    // Started again the same day: the morning's backup is kept as it was.
    const QDateTime written = QFileInfo(today).lastModified();
    QCOMPARE(dm.MakeDailyBackup(), QString());
    QCOMPARE(QFileInfo(today).lastModified(), written);

    // The next day the folder cannot be written: the user reads why, the program works on.
    clock.set(QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
    // The backup folder is removed and a plain file is put under its name, so the folder can
    // neither be used nor created.
    QVERIFY(QDir(folder.path(u"backup"_s)).removeRecursively());
    QFile blocker(folder.path(u"backup"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A failed backup returns a message instead of stopping start-up. The message opens with a
    // fixed prefix and names the day's file.
    const QString problem = dm.MakeDailyBackup();
    QVERIFY2(problem.startsWith(u"今日自动备份失败："_s), qPrintable(problem));
    QVERIFY(problem.contains(u"tolvane-2024-03-02.dll"_s));
    QVERIFY(dm.ADOConnectionMain.isOpen());
    // A write still succeeds afterwards, so the failed backup left the main connection usable.
    dm.ADOConnectionMain.executeNative(u"update param set oid = oid"_s);
    QVERIFY(ui.verifyDone());
}

// The oldest and the newest schema versions. Only the newest is expected to report renewals.
void TestDm::readsTheSchemaVersionOnce_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("renewals");
    QTest::newRow("first version") << schema::OriginalVersion << false;
    QTest::newRow("current version") << schema::CurrentVersion << true;
}

// The version is read when the database is opened; the newer functions follow it.
void TestDm::readsTheSchemaVersionOnce() {
    QFETCH(int, version);
    QFETCH(bool, renewals);
    testsupport::TempFolder folder;
    makeDatabase(folder.root(), u"Zx#5678"_s, version);
    testsupport::ScriptedUi ui;
    Tdm dm(folder.path(u"quillet"_s), {});
    QVERIFY(dm.DataModuleCreate());
    // SchemaVersion equals the version the file was made with.
    QCOMPARE(dm.SchemaVersion, version);
    QCOMPARE(schema::hasRenewals(dm.SchemaVersion), renewals);
    QVERIFY(ui.verifyDone());
}

QTEST_MAIN(TestDm)
#include "test_dm.moc"
