#pragma once

#include <QString>

// The database file as the program finds it: its name beside the executable, its password and
// the old provider's connection string through which the data layer opens it.
namespace schema {

QString databaseFileName(); // tolvane.dll
QString databasePassword();

// The connection string for the database file at filePath, with the program's password.
QString connectionString(const QString& filePath);

} // namespace schema
