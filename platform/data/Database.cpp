/*
 * Implements the connection to a database file through the SQLite engine. The connection string is
 * an OLE DB style text, and it is parsed only for its data source and its database password.
 * `open` and `create` hand these to `Impl::openFile`. That function keys the file, installs a
 * one-millisecond busy handler, and reads once so that a bad file fails at once. All later
 * statements go through `Impl::handle`, which raises DbError while closed. `Transaction` wraps
 * `beginImmediate`/`commit`/`rollback`, and `BulkInsert` reuses one prepared insert for every row.
 */
#include "platform/data/Database.h"

#include "platform/data/DateConv.h"
#include "platform/data/DbError.h"
#include "platform/data/DbMessages.h"
#include "platform/data/sqlite/ClockFiles.h"
#include "platform/data/sqlite/ConnectionImpl.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// The value of one key of an OLE DB style connection string: key=value pairs separated by ';',
// keys without regard to case, values optionally in double quotes ("" inside for a quote).
QString connectionValue(const QString& text, QStringView wantedKey) {
    // Each pass consumes one key=value piece and stops when no '=' is left. For example, in `Data
    // Source=c:\a.dll;Password=x`, the first pass reads key "Data Source" with value "c:\a.dll",
    // and the second reads "Password" with value "x".
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype equals = text.indexOf(u'=', i);
        const qsizetype semicolon = text.indexOf(u';', i);
        if (equals < 0)
            break;
        // A piece before the next '=' that has no '=' of its own, such as `junk;` in
        // `junk;Password=x`, is skipped whole.
        if (semicolon >= 0 && semicolon < equals) { // a piece without '='
            i = semicolon + 1;
            continue;
        }
        const QString key = text.mid(i, equals - i).trimmed();
        i = equals + 1;
        while (i < n && text[i].isSpace())
            ++i;
        QString value;
        // In a quoted value, a doubled quote yields one quote, so `"a""b" tail;` gives `a"b`. Text
        // between the closing quote and the next ';' is dropped. An unclosed quote takes the rest
        // of the text.
        if (i < n && text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        value.append(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value.append(text[i++]);
            }
            const qsizetype end = text.indexOf(u';', i);
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype end = text.indexOf(u';', i);
            value = text.mid(i, (end < 0 ? n : end) - i).trimmed();
            i = end < 0 ? n : end + 1;
        }
        // The first piece with the wanted key wins. An absent key returns an empty string, the
        // same as an empty value.
        if (key.compare(wantedKey, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Doubles any embedded quote, so the identifier my"t becomes "my""t".
QString quotedName(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace

QString fieldKindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Unknown:
        return u"Unknown"_s;
    case FieldKind::AutoNumber:
        return u"AutoNumber"_s;
    case FieldKind::Integer:
        return u"Integer"_s;
    case FieldKind::Float:
        return u"Float"_s;
    case FieldKind::Text:
        return u"Text"_s;
    case FieldKind::LongText:
        return u"LongText"_s;
    case FieldKind::DateTime:
        return u"DateTime"_s;
    case FieldKind::Boolean:
        return u"Boolean"_s;
    }
    // Reached only for a value outside the enumerators.
    return u"Unknown"_s;
}

FieldDef fieldDefFromDeclaredType(const QString& name, const QString& declaredType) {
    // Matches CHAR(n), VARCHAR(n) and NVARCHAR(n) with optional spaces. For example, "varchar( 50
    // )" is uppercased and then gives Text of size 50.
    static const QRegularExpression sized(u"^(?:N?VAR)?CHAR\\s*\\(\\s*(\\d+)\\s*\\)$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    FieldDef def{name, FieldKind::Unknown, 0};
    const QString type = declaredType.trimmed().toUpper();
    if (type == u"INTEGER" || type == u"INT" || type == u"BIGINT" || type == u"SMALLINT") {
        // Only an integer column named oid (any case) counts as AutoNumber. Types not listed, such
        // as NUMERIC, stay Unknown with size 0.
        def.kind = name.compare(u"oid", Qt::CaseInsensitive) == 0 ? FieldKind::AutoNumber
                                                                  : FieldKind::Integer;
    } else if (const auto match = sized.match(type); match.hasMatch()) {
        def.kind = FieldKind::Text;
        def.size = match.captured(1).toInt();
    } else if (type == u"TEXT" || type == u"LONGTEXT" || type == u"MEMO") {
        def.kind = FieldKind::LongText;
    } else if (type == u"DATETIME" || type == u"DATE") {
        def.kind = FieldKind::DateTime;
    } else if (type == u"BOOLEAN" || type == u"BIT") {
        def.kind = FieldKind::Boolean;
    } else if (type == u"REAL" || type == u"FLOAT" || type == u"DOUBLE") {
        def.kind = FieldKind::Float;
    }
    return def;
}

// The result is read back by `dataSource` and `databasePassword`. The leading `Password=""` is a
// different key and is never read.
QString connectionStringFor(const QString& filePath, const QString& password) {
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source="_s + filePath +
           u";Persist Security Info=True;Jet OLEDB:Database Password="_s + password;
}

// --- Connection::Impl ---------------------------------------------------------------------

sqlite3* Connection::Impl::handle() const {
    // Every statement-running method reaches the engine through here, so each of them raises the
    // same not-connected error after `close`.
    if (!db)
        throw DbError(messages::notConnected());
    return db.get();
}

// The cache is keyed by the exact SQL text. Reset and cleared bindings keep one call's step state
// and values out of the next.
sqlite3_stmt* Connection::Impl::cachedStatement(const QString& sql) {
    auto found = statementCache.find(sql);
    if (found == statementCache.end())
        found = statementCache.emplace(sql, sqlite::prepare(handle(), sql, timeoutSeconds)).first;
    sqlite3_stmt* statement = found->second.get();
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return statement;
}

namespace {

// Waits for another program's lock in steps of a millisecond, up to the timeout. The engine's
// own timeout sleeps up to 100 ms between tries, so a program that saves again and again can
// hold the lock at every one of another's tries until that one gives up; trying this often,
// the waiting program gets the lock in the short gap between two of the other's saves.
int waitForLock(void* context, int tries) {
    auto* impl = static_cast<Connection::Impl*>(context);
    // A try count of zero marks the start of a new wait. Returning 0 makes the engine give up with
    // SQLITE_BUSY, so a timeout of 0 gives up at the first try, and 3 seconds allows about 3000
    // one-millisecond sleeps.
    if (tries == 0)
        impl->busySince.start();
    if (impl->busySince.elapsed() >= qint64(impl->timeoutSeconds) * 1000)
        return 0;
    sqlite3_sleep(1);
    return 1;
}

} // namespace

void Connection::Impl::openFile(const QString& path, const QString& password, int flags) {
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, sqlite::clockFilesName());
    // The wrapper takes the handle even when opening fails, because the engine can return one with
    // its error. Any throw below therefore closes the file.
    sqlite::DatabaseHandle handle(raw);
    if (opened != SQLITE_OK)
        throw DbError(messages::cannotOpen(path, raw ? sqlite::engineMessage(raw)
                                                     : QString::fromUtf8(sqlite3_errstr(opened))));
    const QByteArray key = password.toUtf8();
    if (!key.isEmpty())
        sqlite3_key(raw, key.constData(), int(key.size()));
    // The handler gets `this` and reads `busySince` and `timeoutSeconds` from it. These live in
    // the same Impl that owns `db`.
    sqlite3_busy_handler(raw, waitForLock, this);
    // The key is only tried on the first read: read now, so a wrong password, a file that is no
    // database or a directory fails here and not in the first statement.
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(raw, "select count(*) from sqlite_master", -1, &probe, nullptr);
    sqlite::StatementHandle probeHandle(probe);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(probe);
    // Masking with 0xff reduces extended result codes to their primary code, so every busy or
    // locked variant raises BusyError rather than a plain DbError.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw BusyError(messages::fileBusy(path, timeoutSeconds, sqlite::engineMessage(raw)));
    if (rc != SQLITE_ROW)
        throw DbError(messages::cannotOpen(path, sqlite::engineMessage(raw)));
    // The probe is finalized here, before the handle is either kept or closed by a throw.
    probeHandle.reset();
    // An empty file reads as an empty database; it is no database the program could use, and
    // opening it must not turn it into one.
    if (!(flags & SQLITE_OPEN_CREATE) && QFileInfo(path).size() == 0)
        throw DbError(messages::cannotOpen(path, u"the file is empty, not a database"_s));
    sqlite::installLike(raw);
    // `db` is set only after every check passes. Because `open` and `create` call `close` first, a
    // failure leaves the connection closed.
    db = std::move(handle);
}

// --- Connection ---------------------------------------------------------------------------

Connection::Connection() : d(std::make_unique<Impl>()) {}

Connection::~Connection() {
    close();
}

void Connection::setConnectionString(const QString& text) {
    d->connectionString = text;
}

QString Connection::connectionString() const {
    return d->connectionString;
}

QString Connection::dataSource() const {
    return connectionValue(d->connectionString, u"Data Source");
}

QString Connection::databasePassword() const {
    return connectionValue(d->connectionString, u"Jet OLEDB:Database Password");
}

void Connection::setTimeoutSeconds(int seconds) {
    // A negative timeout is stored as 0, which makes lock waits give up at once.
    d->timeoutSeconds = std::max(0, seconds); // read by waitForLock at every wait
}

int Connection::timeoutSeconds() const {
    return d->timeoutSeconds;
}

void Connection::open() {
    // Closing first means that a failed open never leaves the previously open file in use.
    close();
    const QString path = dataSource();
    if (path.isEmpty())
        throw DbError(messages::noDataSource());
    // Never SQLITE_OPEN_CREATE: a missing file is an error, not a new empty database.
    d->openFile(path, databasePassword(), SQLITE_OPEN_READWRITE);
}

void Connection::create() {
    close();
    const QString path = dataSource();
    if (path.isEmpty())
        throw DbError(messages::noDataSource());
    // `create` refuses any existing path, so an existing file is never opened with
    // SQLITE_OPEN_CREATE.
    if (QFileInfo::exists(path))
        throw DbError(messages::fileExists(path));
    d->openFile(path, databasePassword(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // A new database is written on its first change; write the header now so the file exists
    // (encrypted) even before the schema is made.
    executeNative(u"pragma user_version = 0"_s);
}

void Connection::close() {
    // Cached statements are finalized before the handle they belong to is released.
    d->statementCache.clear();
    d->db.reset();
}

bool Connection::isOpen() const {
    return bool(d->db);
}

void Connection::executeNative(const QString& sql) {
    sqlite::execute(d->handle(), sql, d->timeoutSeconds);
}

// Only the first column of the first row is read. No row and a null both give an invalid QVariant.
QVariant Connection::nativeValue(const QString& sql) const {
    sqlite3* db = d->handle();
    const auto statement = sqlite::prepare(db, sql, d->timeoutSeconds);
    if (!sqlite::step(db, statement.get(), d->timeoutSeconds))
        return {};
    const CellValue value = sqlite::read(statement.get(), 0);
    switch (value.type) {
    case CellType::Null:
        return {};
    case CellType::Integer:
        return QVariant::fromValue(value.integer);
    case CellType::Float:
        return value.real;
    case CellType::Text:
        return value.text;
    }
    return {};
}

void Connection::beginImmediate() {
    executeNative(u"begin immediate"_s);
}

void Connection::commit() {
    executeNative(u"commit"_s);
}

void Connection::rollback() {
    // Rolling back with no transaction open is a no-op and not an engine error. This lets
    // `Transaction`'s destructor call it after the engine has already ended the transaction.
    if (inTransaction())
        executeNative(u"rollback"_s);
}

bool Connection::inTransaction() const {
    // Autocommit off means an explicit transaction is open. A closed connection reports none.
    return d->db && sqlite3_get_autocommit(d->db.get()) == 0;
}

QStringList Connection::objectNames(const QString& type) const {
    sqlite3* db = d->handle();
    // Names beginning with the 7 characters `sqlite_` are the engine's own objects and are left
    // out.
    const auto statement = sqlite::prepare(
        db,
        u"select name from sqlite_master where type = ? and substr(name, 1, 7) <> 'sqlite_' "
        "order by name"_s,
        d->timeoutSeconds);
    sqlite::bindText(statement.get(), 1, type);
    QStringList names;
    while (sqlite::step(db, statement.get(), d->timeoutSeconds))
        names.append(sqlite::read(statement.get(), 0).text);
    return names;
}

std::vector<ColumnInfo> Connection::columnsOf(const QString& tableOrView) const {
    sqlite3* db = d->handle();
    // The table_info row holds, at positions 1 to 5, the name, declared type, notnull, default and
    // pk. The pk value is nonzero for each column of a composite key.
    const auto statement = sqlite::prepare(
        db, u"pragma table_info(%1)"_s.arg(quotedName(tableOrView)), d->timeoutSeconds);
    std::vector<ColumnInfo> columns;
    while (sqlite::step(db, statement.get(), d->timeoutSeconds)) {
        ColumnInfo column;
        column.name = sqlite::read(statement.get(), 1).text;
        column.declaredType = sqlite::read(statement.get(), 2).text;
        column.notNull = sqlite::read(statement.get(), 3).integer != 0;
        column.defaultValue = sqlite::read(statement.get(), 4).text;
        column.primaryKey = sqlite::read(statement.get(), 5).integer != 0;
        columns.push_back(std::move(column));
    }
    return columns;
}

QStringList Connection::queryPlan(const QString& sql) const {
    sqlite3* db = d->handle();
    // Column 3 of each plan row is its readable detail text.
    const auto statement = sqlite::prepare(db, u"explain query plan "_s + sql, d->timeoutSeconds);
    QStringList steps;
    while (sqlite::step(db, statement.get(), d->timeoutSeconds))
        steps.append(sqlite::read(statement.get(), 3).text);
    return steps;
}

int Connection::schemaVersion() const {
    return int(nativeValue(u"pragma user_version"_s).toLongLong());
}

void Connection::setSchemaVersion(int version) {
    executeNative(u"pragma user_version = %1"_s.arg(version));
}

QString Connection::integrityCheck() const {
    sqlite3* db = d->handle();
    const auto statement = sqlite::prepare(db, u"pragma integrity_check"_s, d->timeoutSeconds);
    QStringList findings;
    while (sqlite::step(db, statement.get(), d->timeoutSeconds))
        findings.append(sqlite::read(statement.get(), 0).text);
    return findings.join(u'\n');
}

// --- Transaction --------------------------------------------------------------------------

Transaction::Transaction(Connection& connection) : connection_(connection) {
    // "begin immediate" takes the write lock at once, waiting through `waitForLock`, so a conflict
    // surfaces here rather than at the first write.
    connection_.beginImmediate();
}

// If `commit` throws, `done_` stays false, and this destructor then tries the rollback.
Transaction::~Transaction() {
    if (done_)
        return;
    try {
        connection_.rollback();
    } catch (const DbError&) {
        // Nothing more can be done while unwinding; the engine rolls back on close anyway.
    }
}

void Transaction::commit() {
    connection_.commit();
    done_ = true;
}

// --- BulkInsert ---------------------------------------------------------------------------

struct BulkInsert::Impl {
    // This is a raw pointer, so the Connection must outlive the BulkInsert and stay open while
    // rows are added.
    Connection::Impl* connection = nullptr;
    sqlite::StatementHandle statement;
    int columnCount = 0;
};

namespace {

CellValue cellFromVariant(const QVariant& value) {
    // A bool becomes 1 or 0, a date or datetime becomes its day number stored as a float, and any
    // other type is stored as its `toString` text.
    if (!value.isValid() || value.isNull())
        return CellValue::null();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
        return CellValue::ofInteger(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return CellValue::ofFloat(value.toDouble());
    case QMetaType::QDate:
        return CellValue::ofFloat(toDayNumber(value.toDate()));
    case QMetaType::QDateTime:
        return CellValue::ofFloat(toDayNumber(value.toDateTime()));
    default:
        return CellValue::ofText(value.toString());
    }
}

} // namespace

BulkInsert::BulkInsert(Connection& connection, const QString& table, const QStringList& columns)
    : d(std::make_unique<Impl>()) {
    d->connection = connection.impl();
    d->columnCount = int(columns.size());
    QStringList names, marks;
    for (const QString& column : columns) {
        names.append(quotedName(column));
        marks.append(u"?"_s);
    }
    // For example, table t with columns a and b gives `insert into "t" ("a", "b") values (?, ?)`.
    const QString sql = u"insert into %1 (%2) values (%3)"_s.arg(
        quotedName(table), names.join(u", "_s), marks.join(u", "_s));
    d->statement = sqlite::prepare(d->connection->handle(), sql, d->connection->timeoutSeconds);
}

BulkInsert::~BulkInsert() = default;

void BulkInsert::add(const QVariantList& values) {
    // The count is checked before anything is bound, so a short row leaves the statement
    // untouched.
    if (values.size() != d->columnCount)
        throw DbError(messages::valueCountMismatch(d->columnCount, int(values.size())));
    sqlite3_stmt* statement = d->statement.get();
    // Bindings are not cleared here, because the loop below rebinds every parameter for each row.
    sqlite3_reset(statement);
    for (int i = 0; i < d->columnCount; ++i)
        sqlite::bind(statement, i + 1, cellFromVariant(values[i]));
    sqlite::step(d->connection->handle(), statement, d->connection->timeoutSeconds);
}

} // namespace platform
