#include "NewDatabaseFile.h"

#include "ToolError.h"
#include "platform/data/DbError.h"
#include "schema/DataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace tools {

namespace {

bool pathTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A name beside the target that nobody uses, hidden so a half-built file is not mistaken
// for a database.
QString temporaryNameFor(const QFileInfo& target) {
    for (;;) {
        const QString name = u"."_s + target.fileName() + u"."_s +
                             QString::number(QRandomGenerator::global()->generate(), 16) +
                             u".partial"_s;
        const QString path = target.dir().filePath(name);
        if (!pathTaken(path))
            return path;
    }
}

// The database file and whatever the engine may keep beside it while it is open.
void removeWithCompanions(const QString& path) {
    for (const auto& suffix : {u""_s, u"-journal"_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(path + suffix);
}

} // namespace

void createDatabaseFile(const QString& path,
                        const std::function<void(platform::Connection&)>& fill) {
    const QFileInfo target(path);
    if (pathTaken(path))
        throw ToolError(u"%1 already exists; the database tool never overwrites a file."_s.arg(
            QDir::toNativeSeparators(path)));
    if (!target.dir().exists())
        throw ToolError(
            u"The folder %1 does not exist."_s.arg(QDir::toNativeSeparators(target.dir().path())));

    const QString temporary = temporaryNameFor(target);
    try {
        platform::Connection connection;
        connection.setConnectionString(schema::connectionString(temporary));
        connection.create();
        fill(connection);
        connection.close();
    } catch (const platform::DbError& error) {
        removeWithCompanions(temporary);
        throw ToolError(
            u"Could not create %1: %2"_s.arg(QDir::toNativeSeparators(path), error.message()));
    } catch (...) {
        removeWithCompanions(temporary);
        throw;
    }

    // rename() never replaces an existing file, so a file made meanwhile is kept.
    if (!QFile::rename(temporary, path)) {
        removeWithCompanions(temporary);
        throw ToolError(u"Could not move the new database into place as %1."_s.arg(
            QDir::toNativeSeparators(path)));
    }
}

} // namespace tools
