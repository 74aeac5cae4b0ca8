#pragma once

#include "platform/data/Database.h"

#include <QString>
#include <vector>

namespace schema {

// Checks the lending state the program keeps in two places: an item is lent exactly while its
// usr names the borrower and one lending of it has no return date, and that lending names the
// same borrower and lend date. Returns one sentence per item or lending out of step, naming
// the item by number, name and key: lent with no open lending, with several, or to another
// borrower or on another day than its lending says; not lent but with an open lending; an open
// lending of an item that does not exist. Empty when all agree. Runs only selects, in the
// program's dialect.
std::vector<QString> checkLendingState(platform::Connection& connection);

} // namespace schema
