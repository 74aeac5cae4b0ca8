#pragma once

#include "platform/data/Database.h"

#include <QString>
#include <vector>

namespace schema {

// Compares an open database with the schema description: every table, view and column, the
// column kinds the lists declare, the key, the defaults the program relies on (or their
// absence) and the settings row, as the schema version the file records has them (a file of an
// older version is checked for what that version holds). Returns one sentence per thing that is
// missing or different, naming it; empty when everything the program needs is there. Runs only
// selects.
std::vector<QString> checkSchema(platform::Connection& connection);

} // namespace schema
