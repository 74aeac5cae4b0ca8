#pragma once

#include <QString>

// Taking over a database file that is still in the old Jet 4.0 (Access) format: when the
// file beside the program is one, the user is asked; on 是 it is renamed to JetKeptName beside
// it and its rows are imported into a new database file under the program's name, exactly as
// `quillet-db import` does, and the summary is shown. True when the new file is in place.
// On 否 or any failure the Jet file stays as it was and false is returned.
namespace jettakeover {

inline const QString JetKeptName = QStringLiteral("tolvane-jet4.mdb");
inline const QString ReportName = QStringLiteral("tolvane-jet4-import.txt");

// The question put to the user (是/否).
QString TakeOverQuestion();

bool TakeOverJetDatabase(const QString& appDir, const QString& databaseFileName);

} // namespace jettakeover
