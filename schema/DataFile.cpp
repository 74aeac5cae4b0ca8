/*
 * Fixed values for opening the database file: its name, its password, and a Jet OLEDB connection
 * string that joins the path and the password.
 */
#include "DataFile.h"

using namespace Qt::StringLiterals;

namespace schema {

QString databaseFileName() {
    return u"tolvane.dll"_s;
}

QString databasePassword() {
    return u"Zx#5678"_s;
}

QString connectionString(const QString& filePath) {
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source="_s + filePath +
           u";Persist Security Info=True;Jet OLEDB:Database Password="_s + databasePassword();
}

} // namespace schema
