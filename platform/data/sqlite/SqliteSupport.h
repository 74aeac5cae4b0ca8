#pragma once

#include "platform/data/RowStore.h"

#include <QString>
#include <memory>
#include <sqlcipher/sqlite3.h>

// The thin C++ face of the SQLite (SQLCipher) C API: owning handles, statement preparation and
// stepping that raise DbError with the layer's messages, binding and reading values.
// Private to platform/: nothing above this layer sees the C API.
namespace platform::sqlite {

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The engine's last message on the connection, e.g. "database is locked".
QString engineMessage(sqlite3* db);

// Raises DbError for the result code rc, with the message the user should read.
[[noreturn]] void raise(sqlite3* db, int rc, int timeoutSeconds);

StatementHandle prepare(sqlite3* db, const QString& sql, int timeoutSeconds);

// One step: true when a row is ready, false when the statement is done.
bool step(sqlite3* db, sqlite3_stmt* statement, int timeoutSeconds);

// Runs SQL text that may hold several statements and returns no rows.
void execute(sqlite3* db, const QString& sql, int timeoutSeconds);

void bind(sqlite3_stmt* statement, int index, const CellValue& value); // index from 1
void bindText(sqlite3_stmt* statement, int index, const QString& value);

// Copies column `column` of the current result row into the store.
void readInto(sqlite3_stmt* statement, int column, RowStore& store, int row);
CellValue read(sqlite3_stmt* statement, int column);

// Replaces like() on the connection: Jet's like ignores case for every letter, not only ASCII,
// and compares whole texts even when they hold a NUL character.
void installLike(sqlite3* db);

// The pinyin collation's comparison of two UTF-8 texts.
int pinyinCompare8(const void* a, int aBytes, const void* b, int bBytes);

} // namespace platform::sqlite
