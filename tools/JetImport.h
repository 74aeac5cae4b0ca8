#pragma once

#include <QString>
#include <QTextStream>
#include <QVariant>
#include <vector>

namespace tools {

struct ToolCommand;

// A row the import names: one it could not take, or a lending out of step with its item.
struct ImportNote {
    QString table;
    qint64 key = 0;
    QString reason;   // an English sentence, for the database tool
    QString reasonZh; // the same in Chinese, for the program
};

struct ImportSummary {
    QString source;
    QString target;
    bool hasPassword = false;
    // Rows in the Jet 4.0 file and rows taken, per table.
    qint64 itemsRead = 0, itemsTaken = 0;
    qint64 peopleRead = 0, peopleTaken = 0;
    qint64 lendingsRead = 0, lendingsTaken = 0, lendingsOpen = 0;
    QVariant company, itemKind, qq; // the settings row as taken; null where the file had null
    bool settingsRowFound = false;
    std::vector<ImportNote> notTaken;
    std::vector<ImportNote> outOfStep; // found in the rows taken, by table and key
    // The lending check of `quillet-db check` run on the new database: one sentence per item or
    // lending out of step.
    std::vector<QString> lendingCheck;
    QStringList columnsIgnored; // "table.column" the new schema has no place for
};

// Takes over the Jet 4.0 database jetPath: every row of base_book, base_usr, bill_lend and
// param goes into a new encrypted database file at target, made the way `init` makes one, keys
// kept. Then the new file is checked (schema, integrity, row counts against the Jet file, the
// lending invariant). The Jet file is only read. Raises ToolError with a sentence when the Jet
// file is refused, the target exists, or the check fails; the target is then not left behind.
ImportSummary importJetDatabase(const QString& jetPath, const QString& target);

// The summary as the database tool prints it (English), and as the program shows it (Chinese;
// at most maxLines listed rows, then how many more).
QString importSummaryText(const ImportSummary& summary);
QString importSummaryTextZh(const ImportSummary& summary, int maxLines);

int runImport(const ToolCommand& command, QTextStream& out);

} // namespace tools
