#pragma once

#include "framework/DataModule.h"

#include <QString>
#include <QStringList>

// The program's data module: finds the executable's folder, reads the showsql switch and
// opens the encrypted database file that sits beside the executable, or the PostgreSQL server
// that quillet.ini beside it names.
class Tdm : public framework::DataModule {
public:
    static inline const QString DatabaseFileName = QStringLiteral("tolvane.dll");

    // executablePath: the running program's full path; arguments: the command line without
    // the program name.
    Tdm(QString executablePath, QStringList arguments);

    // Runs once, right after construction. False when the database could not be opened;
    // the user has then been told and the application asked to end.
    bool DataModuleCreate();
    bool OpenDatabase();

    // The program's own backups, in BackupFolderName beside the database: today's is made
    // unless it exists, and the newest BackupsKept are kept. Returns what the user should
    // read when it failed, empty when all went well; a failure never stops the program.
    QString MakeDailyBackup();
    // The same through a connection of its own on the database of connectionString, so it
    // may run on another thread while the program works on.
    static QString MakeDailyBackup(const QString& connectionString, const QString& appDir);

    // The server named by quillet.ini beside the executable; empty when the program works on
    // the file. Set by DataModuleCreate.
    QString ServerUrl;

    static inline const QString BackupFolderName = QStringLiteral("backup");
    static constexpr int BackupsKept = 7;

    // The old provider's connection string for a database in appDir.
    static QString connectionString(const QString& appDir);
    // The executable's folder with its trailing separator.
    static QString appDirOf(const QString& executablePath);

private:
    QString executablePath_;
    QStringList arguments_;
};
