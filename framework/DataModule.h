#pragma once

#include "platform/data/Database.h"

#include <QString>

namespace framework {

// What the whole program shares: the one connection, the shared scratch query and the global
// settings. The program's data module derives from it; test fixtures make their own.
class DataModule {
public:
    DataModule();
    virtual ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    platform::Connection ADOConnectionMain;
    platform::Query ADOQueryShare{&ADOConnectionMain};

    QString AppDir; // the executable's directory, ending in the separator
    bool ShowSql = false;
    QString CompanyName;
    QString ItemKind;
    QString QqNumber;
    // The schema version the database records, read once when it is opened; the functions a
    // newer schema brings are switched on or off from it.
    int SchemaVersion = 0;
};

// The one data module; it registers itself while it lives. Raises when there is none.
DataModule& dm();
bool hasDataModule();

} // namespace framework
