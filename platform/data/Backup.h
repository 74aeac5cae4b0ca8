#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace platform {

class Connection;

// Copies the database open on `source` into a new file at destination, through the engine's
// online backup: the copy is the state of one moment even while other programs write (it waits
// up to the connection's timeout for a writer that is committing), and it is encrypted with the
// same password. The copy is written under a temporary name beside destination and renamed into
// place only once complete, so destination is a whole database or does not exist. Refuses an
// existing destination. Raises DbError.
void backupDatabase(Connection& source, const QString& destination);

// The program's own backups: one a day, in a folder beside the database file.
class DailyBackups {
public:
    // folder: where the backups live; databaseFile: the database's path, whose name gives the
    // backups' names (tolvane.dll -> tolvane-2024-03-01.dll).
    DailyBackups(QString folder, const QString& databaseFile, int keep = 7);

    // The backup file of a day.
    QString pathFor(QDate day) const;
    // The backups present, oldest first.
    QStringList existing() const;

    // Removes the half-written copies (and their journals) that a program killed during its
    // backup left behind, then makes today's backup (today from the program's clock) unless it
    // exists, creating the folder when needed, then removes all but the newest `keep`. Returns the
    // file made, empty when today's was already there. Raises DbError; what was there before stays.
    QString makeToday(Connection& source);

private:
    void removeLeftovers() const;

    QString folder_;
    QString stem_;   // "tolvane-"
    QString suffix_; // ".dll"
    int keep_;
};

} // namespace platform
