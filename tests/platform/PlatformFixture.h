#pragma once

#include "platform/data/Database.h"
#include "support/TestSupport.h"

#include <QString>

// A small encrypted database for the platform tests: the lending tables as the program uses
// them, plus one table with a column of every kind.
namespace fixture {

inline QString password() {
    return QStringLiteral("Zx#5678");
}

inline QString schemaSql() {
    return QStringLiteral(
        "create table base_usr (oid INTEGER PRIMARY KEY, usr VARCHAR(255) COLLATE NOCASE,"
        "  py VARCHAR(255) COLLATE NOCASE);"
        "create table base_book (oid INTEGER PRIMARY KEY, ono VARCHAR(255) COLLATE NOCASE,"
        "  onm VARCHAR(255) COLLATE NOCASE, py VARCHAR(255) COLLATE NOCASE, days INTEGER,"
        "  remark LONGTEXT,"
        "  usr VARCHAR(255) COLLATE NOCASE, fromdt DATETIME, status INTEGER DEFAULT 1);"
        "create table bill_lend (oid INTEGER PRIMARY KEY, bookid INTEGER,"
        "  usr VARCHAR(255) COLLATE NOCASE, fromdt DATETIME, todt DATETIME, backdt DATETIME,"
        "  rem1 VARCHAR(255) COLLATE NOCASE, rem2 VARCHAR(255) COLLATE NOCASE,"
        "  odt1 DATETIME, odt2 DATETIME);"
        "create view v_bill_lend as select l.oid, l.bookid, l.usr, l.fromdt, l.todt, l.backdt,"
        "  l.rem1, l.rem2, l.odt1, l.odt2, b.ono, b.onm"
        "  from bill_lend l left join base_book b on b.oid = l.bookid;"
        "create table things (oid INTEGER PRIMARY KEY, name VARCHAR(10) COLLATE NOCASE,"
        "  note LONGTEXT, qty INTEGER, price REAL, stamp DATETIME, done BOOLEAN,"
        "  status INTEGER DEFAULT 1);");
}

// Creates the database file `name` in the folder and leaves the connection open on it.
inline QString createDatabase(const testsupport::TempFolder& folder, platform::Connection& c,
                              const QString& name = QStringLiteral("tolvane.dll")) {
    const QString path = folder.path(name);
    c.setConnectionString(platform::connectionStringFor(path, password()));
    c.create();
    c.executeNative(QStringLiteral("begin;") + schemaSql() + QStringLiteral("commit;"));
    return path;
}

} // namespace fixture
