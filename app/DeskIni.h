#pragma once

#include <QString>

// quillet.ini beside the executable chooses the database: with a section [server] whose key
// url holds a PostgreSQL address, the program opens that server instead of the file. Without
// the ini nothing changes.
//
//     [server]
//     url=postgresql://desk1@lending-server/lending?sslmode=require
//
// The ini is read by the program itself, line by line (";" and "#" start comments; section and
// key names without regard to case; the value taken as written, so the commas of an address
// with several hosts stay in it).
namespace app {

struct DatabaseChoice {
    enum class Kind { File, Server, Refused };
    Kind kind = Kind::File;
    QString url;     // Server: the libpq connection address
    QString refusal; // Refused: what the user reads; the program does not start
};

inline const QString DeskIniFileName = QStringLiteral("quillet.ini");

// Reads appDir + quillet.ini (appDir ends in its separator, as Tdm::AppDir).
DatabaseChoice chooseDatabase(const QString& appDir);

// The value of key in section of ini text; null when there is none.
QString iniValue(const QString& text, const QString& section, const QString& key);

// Whether a libpq address carries a password: "user:password@" before the host, or a
// password parameter after "?".
bool addressHasPassword(const QString& url);

// Whether url names a PostgreSQL server: postgresql:// or postgres://.
bool isServerAddress(const QString& url);

} // namespace app
