/*
 * Implements the engine interface on a SQLCipher connection. The constructor opens the file
 * through the clock file layer, applies the key and installs the lock waiter, the like function
 * and the pinyin collation, and it proves the file readable before keeping the handle. Free SQL is
 * prepared, stepped and finalized per call through the SqliteSupport helpers. Row inserts,
 * updates, re-reads and the table test go through a cache of prepared statements keyed by their
 * SQL text, each reset on exit. The busy handler reads the public busySince timer and
 * timeoutSeconds, so a timeout change applies to the next wait. Bulk writers hold a reference to
 * the engine and must not outlive it.
 */
#include "platform/data/sqlite/SqliteEngine.h"

#include "platform/data/Collation.h"
#include "platform/data/DateConv.h"
#include "platform/data/DbError.h"
#include "platform/data/DbMessages.h"
#include "platform/data/DialectTree.h"
#include "platform/data/sqlite/ClockFiles.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace platform::sqlite {

namespace {

// Waits for another program's lock in steps of a millisecond, up to the timeout. The engine's
// own timeout sleeps up to 100 ms between tries, so a program that saves again and again can
// hold the lock at every one of another's tries until that one gives up; trying this often,
// the waiting program gets the lock in the short gap between two of the other's saves.
int waitForLock(void* context, int tries) {
    // The engine calls this before each retry with the count of earlier tries for the same lock,
    // starting at 0; the first call starts the timer, so each new wait is measured from its own
    // start.
    auto* engine = static_cast<SqliteEngine*>(context);
    if (tries == 0)
        engine->busySince.start();
    // Returning 0 stops the retries and the statement fails with SQLITE_BUSY, which raise turns
    // into BusyError; with 3 seconds the wait ends at the first try after 3000 ms.
    if (engine->busySince.elapsed() >= qint64(engine->timeoutSeconds()) * 1000)
        return 0;
    sqlite3_sleep(1);
    return 1;
}

// Adapts the engine's collation callback, whose text lengths come before the pointers, to
// pinyinCompare8's argument order; the user data pointer is not used.
int pinyinCollation(void*, int aBytes, const void* a, int bBytes, const void* b) {
    return pinyinCompare8(a, aBytes, b, bBytes);
}

// Resets a cached statement when leaving, so it holds no read lock between uses.
struct ResetOnExit {
    // Not owned: the statement belongs to the statement cache.
    sqlite3_stmt* statement;
    // Runs on every exit, including when step throws, so the cached statement is never left in the
    // middle of a result.
    ~ResetOnExit() { sqlite3_reset(statement); }
};

class SqliteBulkWriter final : public BulkWriter {
public:
    // Prepares one insert for the given table and columns; each add then only rebinds and steps
    // it, so a bulk load parses the SQL once. Names are quoted with quotedName, and values always
    // go in as parameters.
    SqliteBulkWriter(SqliteEngine& engine, const QString& table, const QStringList& columns)
        : engine_(engine), columnCount_(int(columns.size())) {
        QStringList names, marks;
        for (const QString& column : columns) {
            names.append(quotedName(column));
            marks.append(u"?"_s);
        }
        const QString sql = u"insert into %1 (%2) values (%3)"_s.arg(
            quotedName(table), names.join(u", "_s), marks.join(u", "_s));
        statement_ = prepare(engine.handle(), sql, engine.timeoutSeconds());
    }

    // Rejects a row whose value count differs from the columns the writer was made for, before
    // touching the statement; e.g. 3 columns and 2 values raise valueCountMismatch(3, 2).
    void add(const QVariantList& values) override {
        if (values.size() != columnCount_)
            throw DbError(messages::valueCountMismatch(columnCount_, int(values.size())));
        sqlite3_stmt* statement = statement_.get();
        // The statement was stepped by the previous add; it must be reset before it can be bound
        // and run again.
        sqlite3_reset(statement);
        for (int i = 0; i < columnCount_; ++i)
            bind(statement, i + 1, cellFromVariant(values[i]));
        // An insert returns no row, so the single step runs it to completion; failures are raised
        // by step.
        step(engine_.handle(), statement, engine_.timeoutSeconds());
    }

private:
    // Held by reference: every add uses the engine's current handle and timeout.
    SqliteEngine& engine_;
    int columnCount_;
    StatementHandle statement_;
};

} // namespace

// Wraps both byte ranges by their lengths, so the texts need no terminating NUL and may hold one.
int pinyinCompare8(const void* a, int aBytes, const void* b, int bBytes) {
    return pinyinCompareUtf8(QByteArrayView(static_cast<const char*>(a), aBytes),
                             QByteArrayView(static_cast<const char*>(b), bBytes));
}

SqliteEngine::SqliteEngine(const QString& path, const QString& password, bool create,
                           int timeoutSeconds)
    : timeoutSeconds_(timeoutSeconds) {
    // Without create, a missing file fails to open rather than being made.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, clockFilesName());
    // Owned at once, even when opening failed: the engine can hand back a handle carrying the
    // error message, and it is closed when the constructor throws.
    DatabaseHandle handle(raw);
    if (opened != SQLITE_OK)
        throw DbError(messages::cannotOpen(path, raw ? engineMessage(raw)
                                                     : QString::fromUtf8(sqlite3_errstr(opened))));
    const QByteArray key = password.toUtf8();
    // With an empty password no key is set.
    if (!key.isEmpty())
        sqlite3_key(raw, key.constData(), int(key.size()));
    // The handler gets this engine as context and reads its busySince and timeout; it stays
    // installed for the connection's life.
    sqlite3_busy_handler(raw, waitForLock, this);
    // The key is only tried on the first read: read now, so a wrong password, a file that is no
    // database or a directory fails here and not in the first statement.
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(raw, "select count(*) from sqlite_master", -1, &probe, nullptr);
    StatementHandle probeHandle(probe);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(probe);
    // The masks reduce extended codes to their primary ones, so any busy or locked variant becomes
    // BusyError with the path and timeout.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw BusyError(messages::fileBusy(path, timeoutSeconds_, engineMessage(raw)));
    if (rc != SQLITE_ROW)
        throw DbError(messages::cannotOpen(path, engineMessage(raw)));
    // Finalizes the probe so it holds no read lock on the file past the check.
    probeHandle.reset();
    // An empty file reads as an empty database; it is no database the program could use, and
    // opening it must not turn it into one.
    if (!create && QFileInfo(path).size() == 0)
        throw DbError(messages::cannotOpen(path, u"the file is empty, not a database"_s));
    // Both are registered on the raw handle before it is moved into db_, so every statement run
    // later sees them.
    installLike(raw);
    sqlite3_create_collation_v2(raw, "pinyin", SQLITE_UTF8, nullptr, pinyinCollation, nullptr);
    // Kept only once every check has passed; on a throw the local handle closes the file. execute
    // below goes through handle(), so this move must come first.
    db_ = std::move(handle);
    if (create) {
        // A new database is written on its first change; write the header now so the file
        // exists (encrypted) even before the schema is made.
        execute(u"pragma user_version = 0"_s);
    }
}

SqliteEngine::~SqliteEngine() {
    // Statements first, then the database, so no statement outlives the connection it was prepared
    // on.
    statementCache_.clear();
    db_.reset();
}

// The key is the full SQL text, so the same insert with another column list is a separate entry;
// entries live until the engine goes.
sqlite3_stmt* SqliteEngine::cachedStatement(const QString& sql) {
    auto found = statementCache_.find(sql);
    if (found == statementCache_.end())
        found = statementCache_.emplace(sql, prepare(handle(), sql, timeoutSeconds_)).first;
    sqlite3_stmt* statement = found->second.get();
    // A reused statement may still hold its last row or values; reset and clearing the bindings
    // leave it as if just prepared, with unbound parameters reading as null.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return statement;
}

QString SqliteEngine::render(const dialect::Statement& statement) {
    // Column kinds are looked up through columnKind for the statement's own source.
    return dialect::renderSqlite(
        statement, [&](const QString& column) { return columnKind(statement.source, column); });
}

void SqliteEngine::execute(const QString& sql) {
    // Runs before any free SQL, which may alter tables; begin, commit and rollback call
    // sqlite::execute directly and skip it.
    forgetColumnKinds();
    sqlite::execute(handle(), sql, timeoutSeconds_);
}

QVariant SqliteEngine::value(const QString& sql) {
    sqlite3* db = handle();
    const auto statement = prepare(db, sql, timeoutSeconds_);
    // Only the first column of the first row is read; no row gives an invalid QVariant, and so
    // does a null.
    if (!step(db, statement.get(), timeoutSeconds_))
        return {};
    const CellValue value = read(statement.get(), 0);
    switch (value.type) {
    case CellType::Null:
        return {};
    case CellType::Integer:
        // Integers stay 64-bit, as qint64.
        return QVariant::fromValue(value.integer);
    case CellType::Float:
        return value.real;
    case CellType::Text:
        return value.text;
    }
    return {};
}

void SqliteEngine::select(const QString& sql, std::vector<FieldDef>& fields, RowStore& rows,
                          int expectedRows) {
    sqlite3* db = handle();
    const auto prepared = prepare(db, sql, timeoutSeconds_);
    sqlite3_stmt* stmt = prepared.get();
    const int columnCount = sqlite3_column_count(stmt);
    // The field list is replaced with one entry per result column, whether or not rows follow.
    fields.assign(size_t(columnCount), FieldDef{});
    for (int i = 0; i < columnCount; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        // Null for an expression column with no declared type, which becomes an empty string.
        const char* declaredType = sqlite3_column_decltype(stmt, i);
        fields[size_t(i)] = fieldDefFromDeclaredType(
            name, declaredType ? QString::fromUtf8(declaredType) : QString());
    }
    rows.reset(columnCount);
    // Zero or a negative guess reserves nothing.
    if (expectedRows > 0)
        rows.reserveRows(expectedRows);
    while (step(db, stmt, timeoutSeconds_)) {
        const int row = rows.addRow();
        for (int i = 0; i < columnCount; ++i)
            readInto(stmt, i, rows, row);
    }
}

int SqliteEngine::change(const QString& sql) {
    sqlite3* db = handle();
    const auto prepared = prepare(db, sql, timeoutSeconds_);
    // Steps to the end, dropping any rows, so the whole change runs; sqlite3_changes then counts
    // the rows that this statement inserted, updated or deleted.
    while (step(db, prepared.get(), timeoutSeconds_)) {
    }
    return sqlite3_changes(db);
}

void SqliteEngine::begin() {
    // Immediate takes the write lock at once, so waiting for another program happens here and not
    // at the first write inside the transaction.
    sqlite::execute(handle(), u"begin immediate"_s, timeoutSeconds_);
}

void SqliteEngine::commit() {
    sqlite::execute(handle(), u"commit"_s, timeoutSeconds_);
}

void SqliteEngine::rollback() {
    // Outside a transaction the engine would fail the rollback, so without one this does nothing.
    if (inTransaction())
        sqlite::execute(handle(), u"rollback"_s, timeoutSeconds_);
}

bool SqliteEngine::inTransaction() const {
    // Autocommit is off exactly while a transaction is open; having no handle counts as no
    // transaction.
    return db_ && sqlite3_get_autocommit(db_.get()) == 0;
}

bool SqliteEngine::isTable(const QString& source) {
    sqlite3_stmt* statement =
        cachedStatement(u"select type from sqlite_master where name = ? collate nocase"_s);
    ResetOnExit reset{statement};
    bindText(statement, 1, source);
    const bool found = step(handle(), statement, timeoutSeconds_);
    return found && read(statement, 0).text == u"table";
}

qint64 SqliteEngine::insertRow(const QString& table, const QStringList& columns,
                               const std::vector<BoundValue>& values) {
    QString sql;
    // Without columns, every column of the new row gets its default.
    if (columns.isEmpty()) {
        sql = u"insert into %1 default values"_s.arg(quotedName(table));
    } else {
        QStringList names, marks;
        for (const QString& column : columns) {
            names.append(quotedName(column));
            marks.append(u"?"_s);
        }
        sql = u"insert into %1 (%2) values (%3)"_s.arg(quotedName(table), names.join(u", "_s),
                                                       marks.join(u", "_s));
    }
    sqlite3_stmt* statement = cachedStatement(sql);
    ResetOnExit reset{statement};
    // Values bind by position, the first to ?1, in the order of columns.
    for (size_t i = 0; i < values.size(); ++i)
        bind(statement, int(i) + 1, *values[i].value);
    step(handle(), statement, timeoutSeconds_);
    // The row id of the row just inserted on this connection.
    return sqlite3_last_insert_rowid(handle());
}

int SqliteEngine::updateRow(const QString& table, const QStringList& columns,
                            const std::vector<BoundValue>& values, qint64 key) {
    QStringList assignments;
    for (const QString& column : columns)
        assignments.append(quotedName(column) + u" = ?"_s);
    const QString sql =
        u"update %1 set %2 where oid = ?"_s.arg(quotedName(table), assignments.join(u", "_s));
    sqlite3_stmt* statement = cachedStatement(sql);
    ResetOnExit reset{statement};
    for (size_t i = 0; i < values.size(); ++i)
        bind(statement, int(i) + 1, *values[i].value);
    // The key follows the values: with two columns the key binds to ?3.
    sqlite3_bind_int64(statement, int(values.size()) + 1, key);
    step(handle(), statement, timeoutSeconds_);
    // 0 when no row has that oid.
    return sqlite3_changes(handle());
}

bool SqliteEngine::reread(const QString& source, const QStringList& columns, qint64 key,
                          RowStore& rows, int row) {
    QStringList names;
    for (const QString& column : columns)
        names.append(quotedName(column));
    const QString sql = u"select %1 from %2 where oid = ?"_s.arg(
        names.isEmpty() ? u"*"_s : names.join(u", "_s), quotedName(source));
    sqlite3_stmt* statement = cachedStatement(sql);
    ResetOnExit reset{statement};
    sqlite3_bind_int64(statement, 1, key);
    // False when the row is gone, leaving the store untouched.
    if (!step(handle(), statement, timeoutSeconds_))
        return false;
    // Columns beyond either side's count are skipped, so a store narrower than the result keeps
    // its own width.
    const int count = std::min(sqlite3_column_count(statement), rows.columnCount());
    for (int i = 0; i < count; ++i)
        readInto(statement, i, rows, row);
    return true;
}

QStringList SqliteEngine::objectNames(const QString& type) {
    sqlite3* db = handle();
    // Names that start with sqlite_, which the engine keeps for itself, are left out, and the list
    // comes sorted by name.
    const auto statement = prepare(
        db,
        u"select name from sqlite_master where type = ? and substr(name, 1, 7) <> 'sqlite_' "
        "order by name"_s,
        timeoutSeconds_);
    bindText(statement.get(), 1, type);
    QStringList names;
    while (step(db, statement.get(), timeoutSeconds_))
        names.append(read(statement.get(), 0).text);
    return names;
}

std::vector<ColumnInfo> SqliteEngine::columnsOf(const QString& tableOrView) {
    sqlite3* db = handle();
    const auto statement =
        prepare(db, u"pragma table_info(%1)"_s.arg(quotedName(tableOrView)), timeoutSeconds_);
    std::vector<ColumnInfo> columns;
    while (step(db, statement.get(), timeoutSeconds_)) {
        ColumnInfo column;
        column.name = read(statement.get(), 1).text;
        column.declaredType = read(statement.get(), 2).text;
        column.notNull = read(statement.get(), 3).integer != 0;
        column.defaultValue = read(statement.get(), 4).text;
        // pk is the column's place in the primary key, counting from 1, so any nonzero value marks
        // a key column.
        column.primaryKey = read(statement.get(), 5).integer != 0;
        columns.push_back(std::move(column));
    }
    return columns;
}

QStringList SqliteEngine::queryPlan(const QString& sql) {
    sqlite3* db = handle();
    const auto statement = prepare(db, u"explain query plan "_s + sql, timeoutSeconds_);
    QStringList steps;
    while (step(db, statement.get(), timeoutSeconds_))
        steps.append(read(statement.get(), 3).text);
    return steps;
}

QString SqliteEngine::integrityCheck() {
    sqlite3* db = handle();
    const auto statement = prepare(db, u"pragma integrity_check"_s, timeoutSeconds_);
    QStringList findings;
    while (step(db, statement.get(), timeoutSeconds_))
        findings.append(read(statement.get(), 0).text);
    // A sound database answers with a single row, ok; otherwise there is one finding per row, and
    // they are joined by newlines.
    return findings.join(u'\n');
}

int SqliteEngine::schemaVersion() {
    return value(u"pragma user_version"_s).toInt();
}

void SqliteEngine::setSchemaVersion(int version) {
    sqlite::execute(handle(), u"pragma user_version = %1"_s.arg(version), timeoutSeconds_);
}

std::unique_ptr<BulkWriter> SqliteEngine::bulkInsert(const QString& table,
                                                     const QStringList& columns) {
    return std::make_unique<SqliteBulkWriter>(*this, table, columns);
}

} // namespace platform::sqlite
