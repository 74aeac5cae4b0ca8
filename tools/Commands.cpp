/*
 * Carries out each command of the database tool. runTool parses the arguments, dispatches on the
 * command kind to one run function, and turns any thrown error into one line on err plus an exit
 * code. Most run functions accept either a local database file or a server address, told apart by
 * isServerAddress. Existing targets are opened through openExisting, which gives specific messages
 * for folders, missing files, busy files and wrong passwords. Commands that write a copy or change
 * a schema verify the result before reporting success: copies are compared row by row and
 * rechecked with checkCopy, and an upgrade is backed up first and rechecked inside its
 * transaction.
 */
#include "Commands.h"

#include "CommandLine.h"
#include "DemoData.h"
#include "JetImport.h"
#include "NewDatabaseFile.h"
#include "RowText.h"
#include "ServerDatabase.h"
#include "ToolError.h"
#include "platform/data/Backup.h"
#include "platform/data/Database.h"
#include "platform/data/DbError.h"
#include "platform/data/SqlDialect.h"
#include "platform/os/Clock.h"
#include "schema/DataFile.h"
#include "schema/LendingCheck.h"
#include "schema/Schema.h"
#include "schema/SchemaCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tools {

namespace {

// Paths in messages use the platform's own separators.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Picks the word by the exact count: counted(1, "item", "items") gives "1 item", while 0 and 2
// give "0 items" and "2 items".
QString counted(qint64 n, const QString& one, const QString& many) {
    return u"%1 %2"_s.arg(n).arg(n == 1 ? one : many);
}

// Server addresses go through shownAddress, and everything else is shown as a path.
QString shownTarget(const QString& target) {
    return isServerAddress(target) ? shownAddress(target) : shown(target);
}

// Opens a target as the program would. A server address is handed to openServer, and none of the
// file checks below apply to it.
void openExisting(platform::Connection& connection, const QString& path) {
    if (isServerAddress(path)) {
        openServer(connection, path);
        return;
    }
    const QFileInfo file(path);
    // The folder and existence checks come before opening, so a path that is not a file gets a
    // plain sentence instead of the engine's error.
    if (file.isDir())
        throw ToolError(u"%1 is a folder, not a database file."_s.arg(shown(path)));
    if (!file.isFile())
        throw ToolError(u"%1 does not exist."_s.arg(shown(path)));
    connection.setConnectionString(schema::connectionString(path));
    try {
        connection.open();
    } catch (const platform::BusyError& error) {
        throw ToolError(u"%1 is in use: another program is saving to it and held it longer than "
                        u"the wait allows. Try again when it has finished: %2"_s.arg(
                            shown(path), error.message()));
    } catch (const platform::DbError& error) {
        throw ToolError(u"%1 cannot be opened with the program's password: %2"_s.arg(
            shown(path), error.message()));
    }
}

// A server database is created together with the desk login role, when one is named. A file gets
// the schema and settings row inside one transaction.
int runInit(const ToolCommand& command, QTextStream& out) {
    if (isServerAddress(command.file)) {
        createServerDatabase(command.file, command.companyName, command.itemKind, command.deskRole,
                             {});
        out << u"Made the tables, views, indexes and the settings row in %1."_s.arg(
            shownAddress(command.file));
        // The role sentence is added only when a role name was given, and the line is ended once
        // either way.
        if (!command.deskRole.isEmpty())
            out << u" Made the login role %1 for the desks: it may read and write the rows, "
                   u"nothing else; give it a password before the desks use it."_s.arg(
                       command.deskRole);
        out << u'\n';
        return ExitOk;
    }
    // createSchema runs before commit, so a throw from it leaves the transaction uncommitted and
    // carries the error out of createDatabaseFile.
    createDatabaseFile(command.file, [&](platform::Connection& connection) {
        platform::Transaction transaction(connection);
        schema::createSchema(connection, command.companyName, command.itemKind);
        transaction.commit();
    });
    out << u"Created %1."_s.arg(shown(command.file)) << u'\n';
    return ExitOk;
}

// The demo data is generated once in memory, from the options and today's date, before any
// database exists. The same rows are then written to a server or to a new file.
int runDemo(const ToolCommand& command, QTextStream& out) {
    const QDate today = platform::clock().today();
    const DemoData data = generateDemoData(command.demo, today);
    if (isServerAddress(command.file))
        createServerDatabase(
            command.file, command.companyName, command.itemKind, {},
            [&](platform::Connection& connection) { writeDemoData(connection, data); });
    else
        createDatabaseFile(command.file, [&](platform::Connection& connection) {
            // One transaction and a page cache that holds the whole file until the commit writes
            // it once: large demo files are written in seconds.
            connection.executeNative(u"PRAGMA cache_size = -262144"_s);
            // The cache size set just above is negative, which SQLite reads as kibibytes: 262144
            // KiB is 256 MiB.
            platform::Transaction transaction(connection);
            schema::createSchema(connection, command.companyName, command.itemKind);
            writeDemoData(connection, data);
            transaction.commit();
        });

    // The summary is counted from the generated data, not read back from the database.
    qint64 open = 0;
    qint64 overdue = 0;
    for (const auto& lending : data.lendings) {
        if (lending.back.isValid())
            continue;
        ++open;
        // A lending without a return date is open. It is overdue only when its due date lies
        // strictly before today, so one due today is open but not overdue, and one with no due
        // date is never overdue.
        if (lending.due.isValid() && lending.due < today)
            ++overdue;
    }
    out << u"Created %1 with %2, %3 and %4 (%5 open, %6 overdue)."_s.arg(
               shownTarget(command.file), counted(qint64(data.items.size()), u"item"_s, u"items"_s),
               counted(qint64(data.people.size()), u"person"_s, u"people"_s),
               counted(qint64(data.lendings.size()), u"lending"_s, u"lendings"_s),
               QString::number(open), QString::number(overdue))
        << u'\n';
    return ExitOk;
}

// Collects every problem before deciding the result, so several are reported together and the exit
// code is failure when any is found.
int runCheck(const ToolCommand& command, QTextStream& out) {
    platform::Connection connection;
    openExisting(connection, command.file);

    std::vector<QString> problems = schema::checkSchema(connection);
    if (problems.empty()) {
        // Only on the program's own tables: a missing column is reported above already.
        const std::vector<QString> lending = schema::checkLendingState(connection);
        problems.insert(problems.end(), lending.begin(), lending.end());
    }
    // The integrity check runs even when the schema check failed. Its text is trimmed, and
    // anything other than exactly "ok" counts as damage.
    const QString integrity = connection.integrityCheck();
    if (integrity.trimmed() != u"ok"_s)
        problems.push_back(u"The integrity check found damage: %1"_s.arg(integrity.trimmed()));

    if (problems.empty()) {
        out << u"%1 opens with the program's password and holds every table, view, column and "
               u"default the program needs, and the settings row; every lent item has its one "
               u"open lending and no other item has one; the integrity check found no "
               u"damage."_s.arg(shownTarget(command.file))
            << u'\n';
        // The version is read only on success. An older version passes the check but is reported
        // with the upgrade hint.
        const int version = connection.schemaVersion();
        if (version == schema::CurrentVersion)
            out << u"Schema version %1, the current one."_s.arg(version) << u'\n';
        else
            out << u"Schema version %1, older than the current %2: the program works with it, "
                   u"with renewals and reminders switched off until `quillet-db upgrade %3`."_s
                       .arg(version)
                       .arg(schema::CurrentVersion)
                       .arg(shown(command.file))
                << u'\n';
        return ExitOk;
    }
    for (const auto& problem : problems)
        out << problem << u'\n';
    out << counted(qint64(problems.size()), u"problem"_s, u"problems"_s) << u" found in "_s
        << shownTarget(command.file) << u".\n"_s;
    return ExitFailure;
}

int runSql(const ToolCommand& command, QTextStream& out) {
    platform::Connection connection;
    openExisting(connection, command.file);

    // translateStatement is called only to classify the statement and to reject what the dialect
    // does not accept. The text given to the query below is the statement exactly as it arrived.
    platform::StatementKind kind = platform::StatementKind::Select;
    try {
        kind = platform::translateStatement(command.statement).kind;
    } catch (const platform::DbError& error) {
        throw ToolError(
            u"The statement is not one the program's dialect accepts: %1"_s.arg(error.message()));
    }

    platform::Query query(&connection);
    query.setSql(command.statement);
    // A select prints its rows through writeRows, while any other accepted kind is executed and
    // reports how many rows it changed.
    if (kind == platform::StatementKind::Select) {
        query.open();
        writeRows(query, out);
    } else {
        out << counted(query.execSql(), u"row changed"_s, u"rows changed"_s) << u'\n';
    }
    return ExitOk;
}

// A new file holding every row of the server database at url, as one moment of it, checked
// row by row against that moment before the file is put in place.
qint64 copyServerToFile(const QString& url, const QString& path) {
    // The snapshot begins before the file is created, so copyRows and compareRows both read the
    // same moment of the server database even while it changes.
    platform::Connection source;
    openServer(source, url);
    beginSnapshot(source);
    qint64 copied = 0;
    createDatabaseFile(path, [&](platform::Connection& copy) {
        platform::Transaction transaction(copy);
        schema::createSchema(copy, schema::defaultCompanyName(), schema::defaultItemKind());
        copied = copyRows(source, copy);
        transaction.commit();
        // The comparison runs after the commit but still inside the callback, so a difference
        // throws out of createDatabaseFile.
        if (const QString difference = compareRows(source, copy); !difference.isEmpty())
            throw ToolError(u"The copy differs from %1: %2"_s.arg(shownAddress(url), difference));
    });
    endSnapshot(source);
    return copied;
}

// Copies in the other direction. The source file must pass the schema check first, and only the
// first problem is named in the error.
qint64 copyFileToServer(const QString& path, const QString& url) {
    platform::Connection source;
    openExisting(source, path);
    if (const auto problems = schema::checkSchema(source); !problems.empty())
        throw ToolError(
            u"%1 is not a whole lending database: %2"_s.arg(shown(path), problems.front()));
    // The snapshot holds the file's rows at one moment for both copying and comparing.
    beginSnapshot(source);
    qint64 copied = 0;
    // Compared inside the server's transaction: a copy that differs is rolled back whole.
    fillServerDatabase(url, [&](platform::Connection& target) {
        copied = copyRows(source, target);
        if (const QString difference = compareRows(source, target); !difference.isEmpty())
            throw ToolError(u"The copy in %1 differs from %2: %3"_s.arg(shownAddress(url),
                                                                        shown(path), difference));
    });
    endSnapshot(source);
    return copied;
}

// Reopens the finished copy the way the program opens a target and requires both a whole schema
// and an integrity result of exactly "ok". The first problem found ends the check with a
// ToolError.
void checkCopy(const QString& target) {
    platform::Connection copy;
    openExisting(copy, target);
    if (const auto problems = schema::checkSchema(copy); !problems.empty())
        throw ToolError(
            u"The copy %1 is not whole: %2"_s.arg(shownTarget(target), problems.front()));
    const QString integrity = copy.integrityCheck().trimmed();
    if (integrity != u"ok"_s)
        throw ToolError(u"The copy %1 is damaged: %2"_s.arg(shownTarget(target), integrity));
}

// The source decides the direction: a server address is copied into a new file, and anything else
// is taken as a file and copied into the server named by destination.
int runCopy(const ToolCommand& command, QTextStream& out) {
    const qint64 copied = isServerAddress(command.file)
                              ? copyServerToFile(command.file, command.destination)
                              : copyFileToServer(command.file, command.destination);
    // checkCopy reopens the destination on its own connection, apart from the one that wrote it.
    checkCopy(command.destination);
    out << u"Copied %1 from %2 to %3, keys kept; every row of the copy was compared with the "
           u"original and found equal."_s.arg(counted(copied, u"row"_s, u"rows"_s),
                                              shownTarget(command.file),
                                              shownTarget(command.destination))
        << u'\n';
    return ExitOk;
}

// A server source is copied row by row into a new file, while a file source is copied whole by the
// engine's backup.
int runBackup(const ToolCommand& command, QTextStream& out) {
    if (isServerAddress(command.file)) {
        const qint64 copied = copyServerToFile(command.file, command.destination);
        checkCopy(command.destination);
        out << u"Copied %1 from %2 to %3 (%4 bytes); the copy opens with the program's password "
               u"and holds every row as it was."_s
                   .arg(counted(copied, u"row"_s, u"rows"_s), shownAddress(command.file),
                        shown(command.destination))
                   .arg(QFileInfo(command.destination).size())
            << u'\n';
        return ExitOk;
    }
    const QFileInfo target(command.destination);
    // isSymLink also catches a link whose target is missing, which exists reports as absent, so a
    // dangling link is refused as well.
    if (target.exists() || target.isSymLink())
        throw ToolError(u"%1 already exists; the database tool never overwrites a file."_s.arg(
            shown(command.destination)));
    platform::Connection connection;
    openExisting(connection, command.file);
    try {
        // The busy case is caught first so that it gets the retry advice, and any other database
        // error goes to the diagnosis below.
        platform::backupDatabase(connection, command.destination);
    } catch (const platform::BusyError& error) {
        throw ToolError(u"Could not back up %1: another program kept it busy; try again when "
                        u"it has finished: %2"_s.arg(shown(command.file), error.message()));
    } catch (const platform::DbError& error) {
        // A damaged page fails the copy with the engine's generic words ("SQL logic error");
        // the integrity check tells damage apart from other failures.
        QString integrity;
        // readable separates an integrity check that could not run at all, meaning part of the
        // file cannot be read, from one that ran and reported damage. Only when the check says
        // "ok" is the original backup error reported.
        bool readable = true;
        try {
            integrity = connection.integrityCheck().trimmed();
        } catch (const platform::DbError& check) {
            readable = false;
            integrity = check.message();
        }
        if (!readable)
            throw ToolError(u"Could not back up %1: the file is damaged; part of it cannot be "
                            u"read, so no whole copy can be made. Restore it from a backup. "
                            u"(%2)"_s.arg(shown(command.file), integrity));
        if (integrity != u"ok"_s)
            throw ToolError(u"Could not back up %1: the file is damaged; the integrity check "
                            u"found: %2"_s.arg(shown(command.file), integrity));
        throw ToolError(u"Could not back up %1: %2"_s.arg(shown(command.file), error.message()));
    }
    // The source connection is closed before the copy is opened and checked.
    connection.close();

    // The copy must open as the program opens it and be whole.
    platform::Connection copy;
    // The copy is opened through openExisting, so a copy that does not open with the program's
    // password fails here.
    openExisting(copy, command.destination);
    const QString integrity = copy.integrityCheck().trimmed();
    if (integrity != u"ok"_s)
        throw ToolError(u"The copy %1 is damaged: %2"_s.arg(shown(command.destination), integrity));
    out << u"Copied %1 to %2 (%3 bytes); the copy opens with the program's password and the "
           u"integrity check found no damage."_s
               .arg(shown(command.file), shown(command.destination))
               .arg(QFileInfo(command.destination).size())
        << u'\n';
    return ExitOk;
}

// The backup an upgrade makes first: beside the file, named after it, the version and the moment.
QString upgradeBackupPath(const QString& file, int version) {
    // For "desk.db" at version 3, the name is "desk-v3-before-upgrade-" plus the stamp plus ".db",
    // in the file's own folder. completeBaseName drops only the last suffix, so "a.b.db" keeps
    // "a.b", and a name without a suffix gets no trailing dot.
    const QFileInfo info(file);
    const QString stamp = platform::clock().now().toString(u"yyyy-MM-dd-HHmmss"_s);
    const QString suffix = info.suffix().isEmpty() ? QString() : u"."_s + info.suffix();
    // The final arg fills %3 and %4 together, with the stamp and the suffix.
    return info.dir().filePath(u"%1-v%2-before-upgrade-%3%4"_s.arg(info.completeBaseName())
                                   .arg(version)
                                   .arg(stamp, suffix));
}

// The steps run in a fixed order: schema check, version test, backup, and then the upgrade in one
// transaction. Nothing is changed unless the backup succeeded.
int runUpgrade(const ToolCommand& command, QTextStream& out) {
    platform::Connection connection;
    openExisting(connection, command.file);

    // The version is read before the upgrade because it chooses both the backup name and the steps
    // listed in the report.
    const int version = connection.schemaVersion();
    // Only a file the program could use is upgraded: what its version holds must be there.
    const std::vector<QString> problems = schema::checkSchema(connection);
    // Every problem is listed in the refusal, each on its own indented line.
    if (!problems.empty()) {
        QString text =
            u"%1 is not a database this tool can upgrade:"_s.arg(shownTarget(command.file));
        for (const auto& problem : problems)
            text += u"\n  "_s + problem;
        throw ToolError(text);
    }
    // A file that is already current is reported and left untouched, without a backup.
    if (version == schema::CurrentVersion) {
        out << u"%1 is at schema version %2, the current one; nothing to do."_s
                   .arg(shownTarget(command.file))
                   .arg(version)
            << u'\n';
        return ExitOk;
    }

    // For a server, the backup is named after the text following the last slash of the URL path.
    // Because that name has no folder, it resolves against the current folder.
    const bool server = connection.isServer();
    // A server database is backed up into an encrypted file in the current folder, named after
    // the database, as `backup URL DEST` writes one.
    const QString backup = upgradeBackupPath(
        server ? QUrl(command.file).path().section(u'/', -1) + u".dll"_s : command.file, version);
    // Both kinds of failure are rewrapped with the same sentence, so the user learns that the
    // target was not changed.
    try {
        if (server) {
            copyServerToFile(command.file, backup);
            checkCopy(backup);
        } else {
            platform::backupDatabase(connection, backup);
        }
    } catch (const platform::DbError& error) {
        throw ToolError(
            u"Could not back up %1 before the upgrade, so it was left as it was: %2"_s.arg(
                shownTarget(command.file), error.message()));
    } catch (const ToolError& error) {
        throw ToolError(
            u"Could not back up %1 before the upgrade, so it was left as it was: %2"_s.arg(
                shownTarget(command.file), error.message()));
    }

    {
        // upgradeSchema, the server grants (given the old version) and the recheck share one
        // transaction, so a failing recheck throws before commit.
        platform::Transaction transaction(connection);
        schema::upgradeSchema(connection, schema::CurrentVersion);
        if (server)
            grantNewerObjects(connection, version);
        const std::vector<QString> after = schema::checkSchema(connection);
        if (!after.empty())
            throw ToolError(u"The upgrade of %1 was rolled back: %2"_s.arg(
                shownTarget(command.file), after.front()));
        transaction.commit();
    }
    // Only steps whose target version is above the old one are listed, joined by semicolons.
    // Starting from version 2, for example, the steps to 3 and to 4 would appear.
    QStringList steps;
    for (const auto& step : schema::upgradeSteps())
        if (step.to > version)
            steps << u"version %1: %2"_s.arg(step.to).arg(step.what);
    out << u"Upgraded %1 from schema version %2 to %3 (%4). What it held before is kept in %5."_s
               .arg(shownTarget(command.file))
               .arg(version)
               .arg(schema::CurrentVersion)
               .arg(steps.join(u"; "_s), shown(backup))
        << u'\n';
    return ExitOk;
}

} // namespace

// A parsing error ends in ExitUsage, with the message and then the usage text on err.
int runTool(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    ToolCommand command;
    try {
        command = parseCommandLine(arguments);
    } catch (const UsageError& error) {
        err << error.message() << u'\n' << usageText();
        return ExitUsage;
    }

    try {
        // Each command returns its own exit code. A thrown error skips that return and ends in
        // ExitFailure.
        switch (command.kind) {
        case ToolCommand::Kind::Help:
            out << usageText();
            return ExitOk;
        case ToolCommand::Kind::Init:
            return runInit(command, out);
        case ToolCommand::Kind::Check:
            return runCheck(command, out);
        case ToolCommand::Kind::Sql:
            return runSql(command, out);
        case ToolCommand::Kind::Demo:
            return runDemo(command, out);
        case ToolCommand::Kind::Backup:
            return runBackup(command, out);
        case ToolCommand::Kind::Copy:
            return runCopy(command, out);
        case ToolCommand::Kind::Import:
            return runImport(command, out);
        case ToolCommand::Kind::Upgrade:
            return runUpgrade(command, out);
        }
    } catch (const ToolError& error) {
        // ToolError messages are already full sentences and are printed as they are, while
        // database errors and other exceptions get a leading phrase.
        err << error.message() << u'\n';
    } catch (const platform::DbError& error) {
        err << u"The database reported an error: %1"_s.arg(error.message()) << u'\n';
    } catch (const std::exception& error) {
        err << u"Unexpected failure: %1"_s.arg(QString::fromLocal8Bit(error.what())) << u'\n';
    }
    return ExitFailure;
}

} // namespace tools
