#include "platform/data/Database.h"

#include "platform/data/ConnectionImpl.h"
#include "platform/data/DateConv.h"
#include "platform/data/DbError.h"
#include "platform/data/DbMessages.h"
#include "platform/data/postgres/PgEngine.h"
#include "platform/data/sqlite/SqliteEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// The value of one key of an OLE DB style connection string: key=value pairs separated by ';',
// keys without regard to case, values optionally in double quotes ("" inside for a quote).
QString connectionValue(const QString& text, QStringView wantedKey) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype equals = text.indexOf(u'=', i);
        const qsizetype semicolon = text.indexOf(u';', i);
        if (equals < 0)
            break;
        if (semicolon >= 0 && semicolon < equals) { // a piece without '='
            i = semicolon + 1;
            continue;
        }
        const QString key = text.mid(i, equals - i).trimmed();
        i = equals + 1;
        while (i < n && text[i].isSpace())
            ++i;
        QString value;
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
        if (key.compare(wantedKey, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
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
    return u"Unknown"_s;
}

FieldDef fieldDefFromDeclaredType(const QString& name, const QString& declaredType) {
    // The file's declared types, and the server's as it names them ("character varying(255)",
    // "timestamp without time zone", "double precision").
    static const QRegularExpression sized(
        u"^(?:N?VAR)?CHAR\\s*\\(\\s*(\\d+)\\s*\\)$|^CHARACTER(?: VARYING)?\\s*\\(\\s*(\\d+)\\s*\\)$"_s,
        QRegularExpression::CaseInsensitiveOption);
    FieldDef def{name, FieldKind::Unknown, 0};
    const QString type = declaredType.trimmed().toUpper();
    if (type == u"INTEGER" || type == u"INT" || type == u"BIGINT" || type == u"SMALLINT") {
        def.kind = name.compare(u"oid", Qt::CaseInsensitive) == 0 ? FieldKind::AutoNumber
                                                                  : FieldKind::Integer;
    } else if (const auto match = sized.match(type); match.hasMatch()) {
        def.kind = FieldKind::Text;
        def.size = (match.hasCaptured(1) ? match.captured(1) : match.captured(2)).toInt();
    } else if (type == u"TEXT" || type == u"LONGTEXT" || type == u"MEMO" ||
               type == u"CHARACTER VARYING") {
        def.kind = FieldKind::LongText;
    } else if (type == u"DATETIME" || type == u"DATE" || type.startsWith(u"TIMESTAMP")) {
        def.kind = FieldKind::DateTime;
    } else if (type == u"BOOLEAN" || type == u"BIT") {
        def.kind = FieldKind::Boolean;
    } else if (type == u"REAL" || type == u"FLOAT" || type == u"DOUBLE" ||
               type == u"DOUBLE PRECISION" || type.startsWith(u"NUMERIC")) {
        def.kind = FieldKind::Float;
    }
    return def;
}

QString connectionStringFor(const QString& filePath, const QString& password) {
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source="_s + filePath +
           u";Persist Security Info=True;Jet OLEDB:Database Password="_s + password;
}

// --- Connection::Impl ---------------------------------------------------------------------

Engine& Connection::Impl::open() const {
    if (!engine)
        throw DbError(messages::notConnected());
    return *engine;
}

bool isServerAddress(const QString& connectionText) {
    const QString text = connectionText.trimmed();
    return text.startsWith(u"postgresql://", Qt::CaseInsensitive) ||
           text.startsWith(u"postgres://", Qt::CaseInsensitive);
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

bool Connection::isServer() const {
    return isServerAddress(d->connectionString);
}

QString Connection::dataSource() const {
    if (isServer())
        return postgres::displayAddress(d->connectionString.trimmed());
    return connectionValue(d->connectionString, u"Data Source");
}

QString Connection::databasePassword() const {
    if (isServer())
        return {};
    return connectionValue(d->connectionString, u"Jet OLEDB:Database Password");
}

void Connection::setTimeoutSeconds(int seconds) {
    d->timeoutSeconds = std::max(0, seconds);
    if (d->engine)
        d->engine->setTimeoutSeconds(d->timeoutSeconds);
}

int Connection::timeoutSeconds() const {
    return d->timeoutSeconds;
}

void Connection::open() {
    close();
    if (isServer()) {
        d->engine =
            std::make_unique<postgres::PgEngine>(d->connectionString.trimmed(), d->timeoutSeconds);
        return;
    }
    const QString path = dataSource();
    if (path.isEmpty())
        throw DbError(messages::noDataSource());
    // Never create: a missing file is an error, not a new empty database.
    d->engine =
        std::make_unique<sqlite::SqliteEngine>(path, databasePassword(), false, d->timeoutSeconds);
}

void Connection::create() {
    close();
    if (isServer()) {
        // A server database is made by its administrator; "creating" it is opening it empty.
        d->engine =
            std::make_unique<postgres::PgEngine>(d->connectionString.trimmed(), d->timeoutSeconds);
        if (!d->engine->objectNames(u"table"_s).isEmpty()) {
            const QString where = dataSource();
            close();
            throw DbError(messages::serverNotEmpty(where));
        }
        return;
    }
    const QString path = dataSource();
    if (path.isEmpty())
        throw DbError(messages::noDataSource());
    if (QFileInfo::exists(path))
        throw DbError(messages::fileExists(path));
    d->engine =
        std::make_unique<sqlite::SqliteEngine>(path, databasePassword(), true, d->timeoutSeconds);
}

void Connection::close() {
    d->engine.reset();
}

bool Connection::isOpen() const {
    return bool(d->engine);
}

void Connection::executeNative(const QString& sql) {
    d->open().execute(sql);
}

QVariant Connection::nativeValue(const QString& sql) const {
    return d->open().value(sql);
}

void Connection::beginImmediate() {
    d->open().begin();
}

void Connection::commit() {
    d->open().commit();
}

void Connection::rollback() {
    if (d->engine)
        d->engine->rollback();
}

bool Connection::inTransaction() const {
    return d->engine && d->engine->inTransaction();
}

void Connection::lockRow(const QString& table, qint64 key) {
    if (!isServer())
        return;
    nativeValue(u"select oid from \"%1\" where oid = %2 for update"_s.arg(table).arg(key));
}

QStringList Connection::objectNames(const QString& type) const {
    return d->open().objectNames(type);
}

std::vector<ColumnInfo> Connection::columnsOf(const QString& tableOrView) const {
    return d->open().columnsOf(tableOrView);
}

QStringList Connection::queryPlan(const QString& sql) const {
    return d->open().queryPlan(sql);
}

QString Connection::integrityCheck() const {
    return d->open().integrityCheck();
}

int Connection::schemaVersion() const {
    return d->open().schemaVersion();
}

void Connection::setSchemaVersion(int version) {
    d->open().setSchemaVersion(version);
}

// --- Transaction --------------------------------------------------------------------------

Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.beginImmediate();
}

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
    std::unique_ptr<BulkWriter> writer;
};

BulkInsert::BulkInsert(Connection& connection, const QString& table, const QStringList& columns)
    : d(std::make_unique<Impl>()) {
    d->writer = connection.impl()->open().bulkInsert(table, columns);
}

BulkInsert::~BulkInsert() = default;

void BulkInsert::add(const QVariantList& values) {
    d->writer->add(values);
}

} // namespace platform
