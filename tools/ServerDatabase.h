#pragma once

#include "platform/data/Database.h"

#include <QString>
#include <QTextStream>
#include <functional>

// The database tool's work on a PostgreSQL server and between a file and a server.
namespace tools {

// The address as the tool prints it: a password in it replaced by ***.
QString shownAddress(const QString& url);

// Opens the server database at url; raises ToolError naming the server when it cannot.
void openServer(platform::Connection& connection, const QString& url);

// Makes the schema in the empty server database at url inside one transaction, lets fill write
// into it before the commit and, when deskRole is not empty, makes that login role with the
// rights a desk needs: reading and writing the rows of the four tables and reading the two
// views, nothing else. Refuses a database that already holds any of the tables.
void createServerDatabase(const QString& url, const QString& companyName, const QString& itemKind,
                          const QString& deskRole,
                          const std::function<void(platform::Connection&)>& fill);

// After an upgrade of a server database from fromVersion: gives every desk role (a role that may
// write the lendings) the rights on the tables and views the upgrade added.
void grantNewerObjects(platform::Connection& connection, int fromVersion);

// For copy: like createServerDatabase without a role, but a database that init made and no
// desk has written to yet (the tables whole, no rows but the settings row) is taken as empty
// too, so an administrator can make the desk role with init first and copy the rows in after.
void fillServerDatabase(const QString& url, const std::function<void(platform::Connection&)>& fill);

// Reads on connection that see one moment of the database until endSnapshot, also while desks
// save.
void beginSnapshot(platform::Connection& connection);
void endSnapshot(platform::Connection& connection);

// Copies every row of every table from source into target, whose schema exists and whose
// tables are empty but for the settings row (which the copied one replaces); keys kept, the
// key sequences set past them. Returns the rows copied.
qint64 copyRows(platform::Connection& source, platform::Connection& target);

// Compares every row of every table of the two databases, column by column. Returns a
// sentence naming the first difference, empty when the two hold the same rows.
QString compareRows(platform::Connection& a, platform::Connection& b);

} // namespace tools
