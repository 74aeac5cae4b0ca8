// Backups: a copy made while another connection writes is the state of one moment; a restored
// backup holds every record; the daily backups are made at most once a day and the newest
// seven are kept; half-written copies left by a program killed during its backup are removed by
// the next one, while a copy another program is still writing stays.
#include "PlatformFixture.h"
#include "platform/data/Backup.h"
#include "platform/data/DbError.h"
#include "platform/os/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <atomic>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Every row of every table of the lending schema, as text, in key order.
QStringList dump(Connection& c) {
    QStringList rows;
    for (const QString& table : {u"base_usr"_s, u"base_book"_s, u"bill_lend"_s, u"things"_s}) {
        Query q(&c);
        q.setSql(u"select * from %1 order by oid"_s.arg(table));
        q.open();
        for (int row = 0; row < q.recordCount(); ++row) {
            QStringList cells{table};
            for (int column = 0; column < q.fieldCount(); ++column)
                cells.append(q.isNull(row, column) ? u"<null>"_s : q.text(row, column));
            rows.append(cells.join(u'|'));
        }
    }
    return rows;
}

void openCopy(Connection& c, const QString& path) {
    c.setConnectionString(connectionStringFor(path, fixture::password()));
    c.open();
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void copyIsOneMomentWhileAnotherConnectionWrites();
    void saveGoesThroughWhileALargeFileIsCopied();
    void restoredBackupHoldsEveryRecord();
    void refusesToOverwriteAndLeavesNoPartialFile();
    void dailyBackupsOnceADayNewestSevenKept();
    void leftoversOfAKilledBackupAreRemoved();
};

void TestBackup::copyIsOneMomentWhileAnotherConnectionWrites() {
    testsupport::TempFolder folder;
    Connection source;
    const QString path = fixture::createDatabase(folder, source);
    source.setTimeoutSeconds(30);

    // The other program: transactions of ten people each, as fast as it can, until stopped.
    std::atomic<bool> stop{false};
    std::atomic<int> committed{0};
    QString writerError;
    QThread* writer = QThread::create([&] {
        try {
            Connection other;
            other.setConnectionString(connectionStringFor(path, fixture::password()));
            other.setTimeoutSeconds(30);
            other.open();
            while (!stop) {
                other.beginImmediate();
                for (int i = 0; i < 10; ++i)
                    other.executeNative(u"insert into base_usr (usr) values ('p%1')"_s.arg(i));
                other.commit();
                ++committed;
            }
        } catch (const DbError& e) {
            writerError = e.message();
        }
    });
    writer->start();

    int previous = -1;
    for (int n = 0; n < 8; ++n) {
        const QString copy = folder.path(u"copy%1.dll"_s.arg(n));
        backupDatabase(source, copy);
        Connection c;
        openCopy(c, copy);
        QCOMPARE(c.integrityCheck().trimmed(), u"ok"_s);
        // Whole transactions only, and never fewer than an earlier copy saw.
        const int people = c.nativeValue(u"select count(*) from base_usr"_s).toInt();
        QCOMPARE(people % 10, 0);
        QVERIFY(people >= previous);
        previous = people;
        QThread::msleep(20);
    }
    stop = true;
    writer->wait();
    delete writer;
    QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
    QVERIFY(committed > 0);
    // No temporary copy is left beside the backups.
    QCOMPARE(QDir(folder.root()).entryList({u".*.partial*"_s}, QDir::Files | QDir::Hidden),
             QStringList());
}

void TestBackup::saveGoesThroughWhileALargeFileIsCopied() {
    testsupport::TempFolder folder;
    Connection source;
    const QString path = fixture::createDatabase(folder, source);
    // Some twenty thousand pages, so the copy takes many steps.
    source.executeNative(u"begin"_s);
    for (int i = 0; i < 40000; ++i)
        source.executeNative(u"insert into base_usr (usr, py) values ('r%1', '%2')"_s.arg(i).arg(
            QString(500, u'x')));
    source.executeNative(u"commit"_s);
    source.close();

    const QString copy = folder.path(u"copy.dll"_s);
    std::atomic<bool> done{false};
    QString backupError;
    QThread* backup = QThread::create([&] {
        try {
            Connection c;
            openCopy(c, path);
            backupDatabase(c, copy);
        } catch (const DbError& e) {
            backupError = e.message();
        }
        done = true;
    });
    backup->start();
    const auto joined = qScopeGuard([backup] {
        backup->wait();
        delete backup;
    });

    // Once the copy has written its first pages, the program saves.
    const QDir dir(folder.root());
    const auto copyUnderWay = [&] {
        for (const QFileInfo& partial :
             dir.entryInfoList({u".copy.dll.*.partial"_s}, QDir::Files | QDir::Hidden))
            if (partial.size() > 0)
                return true;
        return false;
    };
    while (!done && !copyUnderWay())
        QThread::usleep(100);
    QVERIFY2(!done, "the copy ended before it could be watched");
    Connection program;
    openCopy(program, path);
    program.beginImmediate();
    program.executeNative(u"insert into base_usr (usr) values ('saved meanwhile')"_s);
    program.commit();

    backup->wait();
    QVERIFY2(backupError.isEmpty(), qPrintable(backupError));
    // The save did not wait for the whole copy: the engine started the copy again after it,
    // so the copy holds it and is still whole.
    Connection c;
    openCopy(c, copy);
    QCOMPARE(c.integrityCheck().trimmed(), u"ok"_s);
    QCOMPARE(
        c.nativeValue(u"select count(*) from base_usr where usr = 'saved meanwhile'"_s).toInt(), 1);
}

void TestBackup::restoredBackupHoldsEveryRecord() {
    testsupport::TempFolder folder;
    Connection c;
    const QString path = fixture::createDatabase(folder, c);
    c.executeNative(u"begin"_s);
    for (int i = 0; i < 300; ++i) {
        c.executeNative(
            u"insert into base_usr (usr, py) values ('读者%1', 'O''Brien %1')"_s.arg(i));
        c.executeNative(u"insert into base_book (ono, onm, days, remark, usr, fromdt) values "
                        "('A%1', '书 %1 😀', %1, '%2', %3, %4)"_s.arg(i)
                            .arg(QString(i * 10, u'x'))
                            .arg(i % 3 ? u"null"_s : u"'读者%1'"_s.arg(i))
                            .arg(i % 3 ? u"null"_s : QString::number(45000 + i)));
        c.executeNative(u"insert into bill_lend (bookid, usr, fromdt, todt, backdt, rem1) values "
                        "(%1, '读者%1', %2, %3, null, 'מילה')"_s.arg(i)
                            .arg(45000 + i)
                            .arg(45007 + i));
        c.executeNative(u"insert into things (name, qty, price, done) values "
                        "('t%1', %1, %1.5, %2)"_s.arg(i)
                            .arg(i % 2));
    }
    c.executeNative(u"commit"_s);
    const QStringList before = dump(c);
    const QString backup = folder.path(u"backup.dll"_s);
    backupDatabase(c, backup);
    c.close();

    // The file is lost; the user puts the backup in its place.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::copy(backup, path));
    openCopy(c, path);
    QCOMPARE(c.integrityCheck().trimmed(), u"ok"_s);
    QCOMPARE(dump(c), before);
}

void TestBackup::refusesToOverwriteAndLeavesNoPartialFile() {
    testsupport::TempFolder folder;
    Connection c;
    fixture::createDatabase(folder, c);
    const QString taken = folder.path(u"taken.dll"_s);
    {
        QFile f(taken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    QVERIFY_THROWS_EXCEPTION(DbError, backupDatabase(c, taken));
    QVERIFY_THROWS_EXCEPTION(DbError, backupDatabase(c, folder.path(u"no/such/folder.dll"_s)));
    QFile f(taken);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
    QCOMPARE(QDir(folder.root()).entryList(QDir::Files | QDir::Hidden),
             QStringList({u"taken.dll"_s, u"tolvane.dll"_s}));
}

void TestBackup::dailyBackupsOnceADayNewestSevenKept() {
    testsupport::TempFolder folder;
    Connection c;
    const QString path = fixture::createDatabase(folder, c);
    FixedClock clock(QDateTime(QDate(2024, 2, 25), QTime(8, 0)));
    setClock(&clock);
    const auto restoreClock = qScopeGuard([] { setClock(nullptr); });
    const QString backupFolder = folder.path(u"backup"_s);
    DailyBackups backups(backupFolder, path);
    QCOMPARE(backups.pathFor(QDate(2024, 3, 1)), folder.path(u"backup/tolvane-2024-03-01.dll"_s));

    // Somebody else's file in the folder is never touched.
    QVERIFY(QDir().mkpath(backupFolder));
    QFile other(folder.path(u"backup/notes.txt"_s));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    for (int day = 0; day < 10; ++day) {
        const QDate today = QDate(2024, 2, 25).addDays(day);
        clock.set(QDateTime(today, QTime(8, 0)));
        c.executeNative(u"insert into base_usr (usr) values ('day %1')"_s.arg(day));
        QCOMPARE(backups.makeToday(c), backups.pathFor(today));
        // Started again the same day: nothing new, the morning's copy stays as it was.
        clock.set(QDateTime(today, QTime(17, 0)));
        c.executeNative(u"insert into base_usr (usr) values ('evening %1')"_s.arg(day));
        QCOMPARE(backups.makeToday(c), QString());

        QStringList expected;
        for (int back = std::min(day, 6); back >= 0; --back)
            expected.append(backups.pathFor(today.addDays(-back)));
        QCOMPARE(backups.existing(), expected);
        Connection copy;
        openCopy(copy, backups.pathFor(today));
        // This morning's row and every earlier day's two; not this evening's.
        QCOMPARE(copy.nativeValue(u"select count(*) from base_usr"_s).toInt(), 2 * day + 1);
    }
    QVERIFY(QFile::exists(folder.path(u"backup/notes.txt"_s)));

    // A backup that cannot be made raises and leaves the earlier ones as they were.
    const QStringList kept = backups.existing();
    clock.set(QDateTime(QDate(2024, 3, 10), QTime(8, 0)));
    DailyBackups blocked(folder.path(u"tolvane.dll/backup"_s), path);
    QVERIFY_THROWS_EXCEPTION(DbError, blocked.makeToday(c));
    QCOMPARE(backups.existing(), kept);
}

void TestBackup::leftoversOfAKilledBackupAreRemoved() {
    testsupport::TempFolder folder;
    Connection c;
    const QString path = fixture::createDatabase(folder, c);
    FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    setClock(&clock);
    const auto restoreClock = qScopeGuard([] { setClock(nullptr); });
    const QString backupFolder = folder.path(u"backup"_s);
    QVERIFY(QDir().mkpath(backupFolder));
    const auto make = [&](const QString& name) {
        QFile file(QDir(backupFolder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'p'));
    };
    // What a program killed in the middle of its copies leaves: hidden copies and journals.
    const QStringList leftovers = {u".tolvane-2024-02-29.dll.3f2a91c0.partial"_s,
                                   u".tolvane-2024-02-29.dll.3f2a91c0.partial-journal"_s,
                                   u".tolvane-2024-03-01.dll.77b1.partial"_s,
                                   u".tolvane-2024-03-01.dll.9e0d.partial-journal"_s};
    for (const QString& name : leftovers)
        make(name);
    // Files that are not the program's leftovers stay.
    const QStringList others = {u".tolvane-2024-03-01.dll.partial"_s, u"tolvane.partial"_s,
                                u".other-2024-03-01.dll.77b1.partial"_s};
    for (const QString& name : others)
        make(name);

    // A copy another program is writing right now holds the engine's lock on it.
    const QString busy = u".tolvane-2024-03-01.dll.c0ffee.partial"_s;
    make(busy);
    make(busy + u"-journal"_s);
    int toChild[2];
    int fromChild[2];
    QVERIFY(::pipe(toChild) == 0 && ::pipe(fromChild) == 0);
    const QByteArray busyPath = QFile::encodeName(QDir(backupFolder).filePath(busy));
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The other program: holds the reserved lock until told to end.
        const int fd = ::open(busyPath.constData(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000001; // the engine's reserved byte
        lock.l_len = 1;
        const char ready = (fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0) ? 'y' : 'n';
        (void)!::write(fromChild[1], &ready, 1);
        char end = 0;
        (void)!::read(toChild[0], &end, 1);
        ::_exit(0);
    }
    const auto endChild = qScopeGuard([&] {
        const char end = 'e';
        (void)!::write(toChild[1], &end, 1);
        ::waitpid(child, nullptr, 0);
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            ::close(fd);
    });
    char ready = 0;
    QCOMPARE(::read(fromChild[0], &ready, 1), ssize_t(1));
    QCOMPARE(ready, 'y');

    DailyBackups backups(backupFolder, path);
    QCOMPARE(backups.makeToday(c), backups.pathFor(QDate(2024, 3, 1)));
    const QStringList present = QDir(backupFolder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : leftovers)
        QVERIFY2(!present.contains(name), qPrintable(name));
    for (const QString& name : others + QStringList{busy, busy + u"-journal"_s})
        QVERIFY2(present.contains(name), qPrintable(name));

    // Once that program is gone, its copy is a leftover too: the next start removes it even
    // though today's backup is there already.
    const char end = 'e';
    QCOMPARE(::write(toChild[1], &end, 1), ssize_t(1));
    ::waitpid(child, nullptr, 0);
    QCOMPARE(backups.makeToday(c), QString());
    QVERIFY(!QFile::exists(QDir(backupFolder).filePath(busy)));
    QVERIFY(!QFile::exists(QDir(backupFolder).filePath(busy + u"-journal"_s)));
}

QTEST_MAIN(TestBackup)
#include "test_backup.moc"
