#include "platform/data/Backup.h"

#include "platform/data/ConnectionImpl.h"
#include "platform/data/Database.h"
#include "platform/data/DbError.h"
#include "platform/data/sqlite/SqliteEngine.h"
#include "platform/data/sqlite/SqliteSupport.h"
#include "platform/os/Clock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

DbError backupError(const QString& destination, const QString& detail) {
    return DbError(u"无法备份数据库到“%1”。(%2)"_s.arg(shown(destination), detail));
}

bool pathTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A hidden name beside the target that nobody uses, so a half-written copy is never taken for
// a backup.
QString temporaryNameFor(const QFileInfo& target) {
    for (;;) {
        const QString path = target.dir().filePath(
            u"."_s + target.fileName() + u"."_s +
            QString::number(QRandomGenerator::global()->generate(), 16) + u".partial"_s);
        if (!pathTaken(path))
            return path;
    }
}

const QStringList& companionSuffixes() {
    static const QStringList suffixes = {u"-journal"_s, u"-wal"_s, u"-shm"_s};
    return suffixes;
}

void removeWithCompanions(const QString& path) {
    QFile::remove(path);
    for (const auto& suffix : companionSuffixes())
        QFile::remove(path + suffix);
}

// Whether another process holds one of the engine's locks on the file: a copy being written
// holds its write transaction open until it is complete, a copy whose writer died holds none.
bool lockedByAnotherProcess(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000000; // the engine's lock bytes: pending, reserved and shared
    probe.l_len = 512;
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// Copies every page of source into the new file at path, keyed with the same password.
void copyPages(sqlite3* source, int timeoutSeconds, const QString& path, const QString& password,
               const QString& destination) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite::DatabaseHandle target(raw);
    if (opened != SQLITE_OK)
        throw backupError(destination, raw ? sqlite::engineMessage(raw)
                                           : QString::fromUtf8(sqlite3_errstr(opened)));
    const QByteArray key = password.toUtf8();
    if (!key.isEmpty())
        sqlite3_key(raw, key.constData(), int(key.size()));

    sqlite3_backup* backup = sqlite3_backup_init(raw, "main", source, "main");
    if (!backup)
        throw backupError(destination, sqlite::engineMessage(raw));
    // A few pages a step: the engine holds the source's shared lock only during a step, so
    // the program's saves go through while a large file is copied. When another connection
    // writes meanwhile, the engine starts the copy again from the first page, so the copy is
    // still the state of one moment. A program that saves again and again could restart it
    // for ever; each restart therefore doubles the step, until one step copies the whole file
    // and a save waits (up to its timeout) for that step instead. A writer in the middle of
    // its commit holds the file for a moment; wait for it up to the connection's timeout.
    constexpr int firstStepPages = 256;
    constexpr int maxRestarts = 64;
    int pagesPerStep = firstStepPages;
    QDeadlineTimer busySince(qint64(timeoutSeconds) * 1000);
    int rc = SQLITE_OK;
    int restarts = 0;
    int copiedBefore = 0;
    for (;;) {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (busySince.hasExpired())
                break;
            QThread::msleep(1);
            continue;
        }
        if (rc != SQLITE_OK)
            break;
        busySince.setRemainingTime(qint64(timeoutSeconds) * 1000);
        const int pages = sqlite3_backup_pagecount(backup);
        const int copied = pages - sqlite3_backup_remaining(backup);
        if (copied <= copiedBefore) { // begun again from the first page
            if (++restarts > maxRestarts)
                break;
            if (pagesPerStep > 0)
                pagesPerStep = pagesPerStep >= pages / 2 ? -1 : pagesPerStep * 2;
        }
        copiedBefore = copied;
        // Leave the file to a waiting writer for a moment between steps.
        QThread::msleep(1);
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const QString detail = QString::fromUtf8(sqlite3_errstr(rc));
        if (rc == SQLITE_OK)
            throw backupError(destination,
                              u"the database kept changing while it was copied; try again "
                              u"when fewer programs are saving"_s);
        throw backupError(
            destination,
            rc == SQLITE_BUSY || rc == SQLITE_LOCKED
                ? u"another program kept the database busy for %1 seconds: %2"_s.arg(timeoutSeconds)
                      .arg(detail)
                : detail);
    }
    if (finished != SQLITE_OK)
        throw backupError(destination, sqlite::engineMessage(raw));
    // Closed here, so a failure to write the last pages is reported and not lost.
    if (sqlite3_close(raw) != SQLITE_OK)
        throw backupError(destination, u"the copy could not be closed"_s);
    (void)target.release();
}

} // namespace

void backupDatabase(Connection& source, const QString& destination) {
    auto* file = dynamic_cast<sqlite::SqliteEngine*>(&source.impl()->open());
    if (!file)
        throw backupError(destination, u"a server database is copied with quillet-db"_s);
    sqlite3* db = file->handle();
    const QFileInfo target(destination);
    if (pathTaken(destination))
        throw backupError(destination, u"the file already exists"_s);
    if (!target.dir().exists())
        throw backupError(destination, u"the folder does not exist"_s);

    const QString temporary = temporaryNameFor(target);
    try {
        copyPages(db, source.timeoutSeconds(), temporary, source.databasePassword(), destination);
    } catch (...) {
        removeWithCompanions(temporary);
        throw;
    }
    // rename() never replaces a file, so one made meanwhile is kept.
    if (!QFile::rename(temporary, destination)) {
        removeWithCompanions(temporary);
        throw backupError(destination, u"the copy could not be moved into place"_s);
    }
}

// --- DailyBackups -------------------------------------------------------------------------

DailyBackups::DailyBackups(QString folder, const QString& databaseFile, int keep)
    : folder_(std::move(folder)), keep_(std::max(1, keep)) {
    const QFileInfo file(databaseFile);
    stem_ = file.completeBaseName() + u'-';
    suffix_ = file.suffix().isEmpty() ? QString() : u'.' + file.suffix();
}

QString DailyBackups::pathFor(QDate day) const {
    return QDir(folder_).filePath(stem_ + day.toString(u"yyyy-MM-dd"_s) + suffix_);
}

QStringList DailyBackups::existing() const {
    const QRegularExpression name(u"^"_s + QRegularExpression::escape(stem_) +
                                  u"(\\d{4}-\\d{2}-\\d{2})"_s +
                                  QRegularExpression::escape(suffix_) + u"$"_s);
    QStringList days;
    const QStringList files = QDir(folder_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& file : files) {
        const auto match = name.match(file);
        if (match.hasMatch() && QDate::fromString(match.captured(1), u"yyyy-MM-dd"_s).isValid())
            days.append(QDir(folder_).filePath(file));
    }
    return days; // the date in the name sorts them by day
}

void DailyBackups::removeLeftovers() const {
    // Copies left half-written by a program that ended in the middle of its backup, with their
    // journals; a copy another program is still writing holds its lock and stays.
    const QRegularExpression name(u"^\\."_s + QRegularExpression::escape(stem_) +
                                  u"\\d{4}-\\d{2}-\\d{2}"_s + QRegularExpression::escape(suffix_) +
                                  u"\\.[0-9a-f]+\\.partial(?:-journal|-wal|-shm)?$"_s);
    const QDir dir(folder_);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& file : files) {
        if (!name.match(file).hasMatch())
            continue;
        QString copy = dir.filePath(file);
        for (const auto& suffix : companionSuffixes())
            if (copy.endsWith(suffix))
                copy.chop(suffix.size());
        if (!lockedByAnotherProcess(copy))
            removeWithCompanions(copy);
    }
}

QString DailyBackups::makeToday(Connection& source) {
    removeLeftovers();
    const QString today = pathFor(clock().today());
    QString made;
    if (!pathTaken(today)) {
        if (!QDir().mkpath(folder_))
            throw backupError(today, u"the folder cannot be created"_s);
        backupDatabase(source, today);
        made = today;
    }
    QStringList backups = existing();
    while (backups.size() > keep_) {
        const QString oldest = backups.takeFirst();
        if (oldest != today)
            QFile::remove(oldest);
    }
    return made;
}

} // namespace platform
