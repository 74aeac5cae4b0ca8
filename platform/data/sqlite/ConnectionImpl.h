#pragma once

#include "platform/data/Database.h"
#include "platform/data/sqlite/SqliteSupport.h"

#include <QElapsedTimer>
#include <map>

// Private to platform/: what a connection holds, shared with the query code.
namespace platform {

struct Connection::Impl {
    QString connectionString;
    int timeoutSeconds = 3;
    QElapsedTimer busySince; // since when the current wait for another program's lock lasts
    sqlite::DatabaseHandle db;
    // Prepared statements of posts and re-reads, kept for reuse; declared after db so they
    // are finalized before the database closes.
    std::map<QString, sqlite::StatementHandle> statementCache;

    // The open database; raises DbError when the connection is closed.
    sqlite3* handle() const;
    // A prepared statement for sql, reset and with no bindings left from its last use.
    sqlite3_stmt* cachedStatement(const QString& sql);
    void openFile(const QString& path, const QString& password, int flags);
};

} // namespace platform
