/*
 * Connects to a PostgreSQL server through libpq and carries out the data layer's engine calls
 * there, turning the server's text results into the row store's integers, floats, texts and day
 * numbers. Each statement goes through run, which first sends any bulk-insert rows queued inside a
 * transaction, reconnects if the connection was lost, and raises a DbError chosen by the server's
 * SQLSTATE. A read that failed on a dropped connection outside a transaction is sent once more
 * after a reset. PgBulkWriter adds rows one statement each outside a transaction, or queues them
 * on the engine inside one, and on destruction moves the table's key sequence past the keys it
 * wrote. Commit refuses a transaction the server already marked as failed and reports the reason
 * kept from the failed queued insert.
 */
#include "platform/data/postgres/PgEngine.h"

#include "platform/data/DateConv.h"
#include "platform/data/DbError.h"
#include "platform/data/DbMessages.h"
#include "platform/data/DialectTree.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdlib>
#include <libpq-fe.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace platform::postgres {

namespace {

// Type oids of the server's built-in types (pg_type.dat); they never change.
enum TypeOid : Oid {
    BoolOid = 16,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    TimestampOid = 1114,
    TimestamptzOid = 1184,
    NumericOid = 1700,
};

// The declared type a result column reports, in the words fieldDefFromDeclaredType knows.
QString declaredTypeOf(Oid type, int modifier) {
    // The result text is handed to fieldDefFromDeclaredType, so only the names it accepts appear;
    // any type not listed gives an empty string.
    switch (type) {
    case BoolOid:
        return u"BOOLEAN"_s;
    case Int8Oid:
        return u"BIGINT"_s;
    case Int2Oid:
        return u"SMALLINT"_s;
    case Int4Oid:
    case OidOid:
        return u"INTEGER"_s;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return u"FLOAT"_s;
    case TextOid:
        return u"TEXT"_s;
    case VarcharOid:
        // The server's modifier for these types is the length plus 4: a modifier of 14 gives
        // VARCHAR(10), and -1 (no length declared) falls to TEXT.
        return modifier >= 4 ? u"VARCHAR(%1)"_s.arg(modifier - 4) : u"TEXT"_s;
    case BpcharOid:
        return modifier >= 4 ? u"CHAR(%1)"_s.arg(modifier - 4) : u"TEXT"_s;
    case DateOid:
    case TimestampOid:
    case TimestamptzOid:
        return u"DATETIME"_s;
    default:
        return {};
    }
}

// Reads exactly count decimal digits; ok is only ever cleared, never set, so one flag checks
// several calls in a row and the caller tests it once at the end.
int digits(const char* text, int count, bool& ok) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            ok = false;
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// "yyyy-MM-dd[ hh:mm:ss[.ffffff]]" (DateStyle ISO) as a day number; nullopt for anything
// else (infinity, years past 9999, BC).
std::optional<double> dayNumberOf(const char* text, int length) {
    // The shortest accepted text is the bare date of 10 characters; a longer or shorter year
    // shifts the dashes and fails here.
    if (length < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    bool ok = true;
    const int year = digits(text, 4, ok), month = digits(text + 5, 2, ok),
              day = digits(text + 8, 2, ok);
    if (!ok)
        return std::nullopt;
    // The digits alone pass month 13 or day 31 of a short month; QDate rejects those.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    double seconds = 0;
    // Without a time part, or with one in another shape, the day number stays whole.
    if (length >= 19 && text[10] == ' ' && text[13] == ':' && text[16] == ':') {
        const int h = digits(text + 11, 2, ok), m = digits(text + 14, 2, ok),
                  s = digits(text + 17, 2, ok);
        if (!ok)
            return std::nullopt;
        seconds = h * 3600.0 + m * 60.0 + s;
        if (length > 19 && text[19] == '.') {
            double scale = 0.1;
            // Fractional digits are added at falling scales, so ".6" adds 0.6 second; 12:00:00.6
            // gives 43200.6, rounded below to 43201, that is 0.50001 of a day.
            for (int i = 20; i < length && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
                seconds += (text[i] - '0') * scale;
        }
    }
    // Whole seconds, as the file keeps them.
    seconds = std::round(seconds);
    return double(zeroDate().daysTo(date)) + seconds / 86400.0;
}

// Stores one server cell in the row store by the column's type oid; a date the parser refuses
// (infinity, BC) and any type not listed are stored as the server's text.
void readInto(const PGresult* result, int row, int column, RowStore& store, int storeRow) {
    if (PQgetisnull(result, row, column)) {
        store.setNull(storeRow, column);
        return;
    }
    const char* text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (PQftype(result, column)) {
    case BoolOid:
        // The server writes booleans in text form as "t" or "f".
        store.setInteger(storeRow, column, text[0] == 't' ? 1 : 0);
        return;
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        store.setInteger(storeRow, column, std::strtoll(text, nullptr, 10));
        return;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        store.setFloat(storeRow, column, std::strtod(text, nullptr));
        return;
    case DateOid:
    case TimestampOid:
    case TimestamptzOid:
        if (const auto day = dayNumberOf(text, length)) {
            store.setFloat(storeRow, column, *day);
            return;
        }
        break;
    default:
        break;
    }
    store.setText(storeRow, column, text, std::size_t(length));
}

// The text a parameter is sent as, for a column of this kind.
std::optional<QByteArray> parameterText(const CellValue& value, FieldKind kind) {
    switch (value.type) {
    case CellType::Null:
        return std::nullopt;
    case CellType::Integer:
        if (kind == FieldKind::DateTime)
            return formatDateTime(fromDayNumber(double(value.integer))).toUtf8();
        if (kind == FieldKind::Boolean)
            return QByteArray(value.integer != 0 ? "true" : "false");
        return QByteArray::number(value.integer);
    case CellType::Float:
        if (kind == FieldKind::DateTime)
            return formatDateTime(fromDayNumber(value.real)).toUtf8();
        if (kind == FieldKind::Boolean)
            return QByteArray(value.real != 0 ? "true" : "false");
        if (kind == FieldKind::Integer || kind == FieldKind::AutoNumber)
            return QByteArray::number(qint64(std::llround(value.real)));
        // Seventeen significant digits let the server read back the same double.
        return QByteArray::number(value.real, 'g', 17);
    case CellType::Text:
        return value.text.toUtf8();
    }
    return std::nullopt;
}

QString lastLine(const char* message) {
    return QString::fromUtf8(message).trimmed();
}

// A connection no longer OK, or a failed call with no result at all, counts as lost; a result
// without a SQLSTATE otherwise does not. The code class and the three codes below are the ones
// taken as the server going away.
bool connectionLost(const PGresult* result, PGconn* conn) {
    if (PQstatus(conn) != CONNECTION_OK)
        return true;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state)
        return !result;
    const QByteArray code(state);
    return code.startsWith("08") || code == "57P01" || code == "57P02" || code == "57P03";
}

// The message is the server's primary text when there is a result with one, else libpq's
// connection message; the SQLSTATE then picks which error and message are thrown, with
// statementFailed for any code not listed.
[[noreturn]] void raise(const PGresult* result, PGconn* conn, int timeoutSeconds) {
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString detail = primary ? QString::fromUtf8(primary) : lastLine(PQerrorMessage(conn));
    if (connectionLost(result, conn))
        throw DbError(messages::serverLost(detail));
    const QByteArray code(result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : "");
    if (code == "55P03" || code == "40P01" || code == "40001" || code == "57014")
        throw BusyError(messages::busy(timeoutSeconds, detail));
    if (code == "42501")
        throw DbError(messages::permissionDenied(detail));
    if (code == "25006")
        throw DbError(messages::readOnly(detail));
    if (code == "53100")
        throw DbError(messages::diskFull(detail));
    if (code.startsWith("XX"))
        throw DbError(messages::damaged(detail));
    throw DbError(messages::statementFailed(detail));
}

// Installed as the notice processor so server notices are dropped rather than printed by libpq.
void ignoreNotice(void*, const char*) {}

// The server takes 0 as no limit at all; a timeout of 0 on the file means not to wait.
qint64 lockTimeoutMs(int seconds) {
    // Seconds 0 gives 1 ms, so the statement gives up at once instead of waiting forever; 5 gives
    // 5000.
    return std::max<qint64>(1, qint64(seconds) * 1000);
}

// Holds a reference to the engine, so it must not outlive it; the column kinds are looked up once,
// in the constructor, and decide how each value is sent.
class PgBulkWriter final : public BulkWriter {
public:
    PgBulkWriter(PgEngine& engine, const QString& table, const QStringList& columns)
        : engine_(engine), table_(table) {
        QStringList names, marks;
        for (const QString& column : columns) {
            names.append(quotedName(column));
            marks.append(u"$%1"_s.arg(marks.size() + 1));
            kinds_.push_back(engine.columnKind(table, column));
            // A column named oid, in any case, is the key; its highest value added is tracked so
            // the sequence can be moved past it.
            if (column.compare(u"oid", Qt::CaseInsensitive) == 0)
                keyColumn_ = int(kinds_.size()) - 1;
        }
        // head_ is the insert without its value list, shared with the engine's queue; sql_ adds
        // one row of $1..$n marks for single-row sends.
        head_ = u"insert into %1 (%2) values "_s.arg(quotedName(table), names.join(u", "_s));
        sql_ = head_ + u"("_s + marks.join(u", "_s) + u")"_s;
    }

    ~PgBulkWriter() override {
        if (keyColumn_ < 0 || !added_)
            return;
        // Rows came with their own keys: the next key the server gives must lie past them.
        try {
            // With maxKey_ 500 and a table maximum of 480 the sequence is set to 500, so the next
            // key the server gives is 501.
            engine_.run(u"select setval(pg_get_serial_sequence(%1, 'oid'), "
                        "greatest(%2, (select coalesce(max(oid), 0) from %3)))"_s
                            .arg(u'\'' + quotedName(table_).replace(u'\'', u"''"_s) + u'\'')
                            .arg(maxKey_)
                            .arg(quotedName(table_)));
        } catch (const DbError&) {
            // A failed transaction is rolled back anyway; its keys never came to be.
        }
    }

    void add(const QVariantList& values) override {
        // Every row must bring one value per column named to the constructor; the mismatch is
        // raised before anything is sent.
        if (values.size() != qsizetype(kinds_.size()))
            throw DbError(messages::valueCountMismatch(int(kinds_.size()), int(values.size())));
        std::vector<QByteArray> parameters(kinds_.size());
        std::vector<bool> nulls(kinds_.size(), false);
        for (size_t i = 0; i < kinds_.size(); ++i) {
            const auto text = parameterText(cellFromVariant(values[qsizetype(i)]), kinds_[i]);
            if (text)
                parameters[i] = *text;
            else
                nulls[i] = true;
        }
        const qint64 key =
            keyColumn_ >= 0 && !nulls[size_t(keyColumn_)] ? values[keyColumn_].toLongLong() : 0;
        // Outside a transaction each row is its own; inside one they travel many at a time.
        if (engine_.inTransaction())
            engine_.queueInsert(head_, std::move(parameters), std::move(nulls));
        else
            engine_.run(sql_, parameters, nulls);
        added_ = true;
        maxKey_ = std::max(maxKey_, key);
    }

private:
    PgEngine& engine_;
    QString table_;
    QString head_;
    QString sql_;
    std::vector<FieldKind> kinds_;
    int keyColumn_ = -1;
    bool added_ = false;
    qint64 maxKey_ = 0;
};

} // namespace

// Removes the password from the userinfo (from the first colon after the scheme up to the last @
// before the path or query, so "user:pw@" becomes "user@") and any password parameter; an address
// without a scheme only has its parameters cleaned.
QString displayAddress(const QString& address) {
    QString shown = address;
    const qsizetype scheme = shown.indexOf(u"://");
    if (scheme >= 0) {
        qsizetype end = shown.size();
        for (const QChar stop : {u'/', u'?'}) {
            const qsizetype at = shown.indexOf(stop, scheme + 3);
            if (at >= 0)
                end = std::min(end, at);
        }
        const qsizetype at = shown.lastIndexOf(u'@', end - 1);
        if (at > scheme) {
            const qsizetype colon = shown.indexOf(u':', scheme + 3);
            if (colon >= 0 && colon < at)
                shown.remove(colon, at - colon);
        }
    }
    static const QRegularExpression password(u"([?&])password=[^&]*&?"_s);
    // The match keeps the ? or & before it and takes the & after it, so the next parameter stays
    // joined; the loop below drops a ? or & left at the end.
    shown.replace(password, u"\\1"_s);
    while (shown.endsWith(u'&') || shown.endsWith(u'?'))
        shown.chop(1);
    return shown;
}

// Frees the result held before taking over the other one, and leaves the other empty so its
// destructor frees nothing twice.
PgEngine::Result& PgEngine::Result::operator=(Result&& other) noexcept {
    if (this != &other) {
        PQclear(result);
        result = other.result;
        other.result = nullptr;
    }
    return *this;
}

PgEngine::Result::~Result() {
    PQclear(result);
}

// The destructor does not run when a constructor throws, so a connection made before
// configureSession failed is closed here.
PgEngine::PgEngine(const QString& address, int timeoutSeconds)
    : address_(address), timeoutSeconds_(timeoutSeconds) {
    try {
        connect();
    } catch (...) {
        if (conn_)
            PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

PgEngine::~PgEngine() {
    if (conn_)
        PQfinish(conn_);
}

void PgEngine::connect() {
    // A second call drops the old connection first, so only one is ever held.
    if (conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
    const QByteArray url = address_.toUtf8();
    // At least 2 seconds: libpq takes anything less as no limit at all.
    const QByteArray timeout = QByteArray::number(std::max(2, timeoutSeconds_));
    const char* keywords[] = {"dbname", "connect_timeout", "client_encoding", "application_name",
                              nullptr};
    const char* values[] = {url.constData(), timeout.constData(), "UTF8", "quillet", nullptr};
    // The last argument has libpq read the dbname value as a whole connection string or URI, so
    // the address can carry host, user and options.
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (!conn_)
        throw DbError(messages::cannotReachServer(displayAddress(address_), u"out of memory"_s));
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString detail = lastLine(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        throw DbError(messages::cannotReachServer(displayAddress(address_), detail));
    }
    // Dates travel as ISO text; a statement waits for another desk's row lock as long as the
    // file waits for another program's lock.
    configureSession();
}

void PgEngine::configureSession() {
    // Notices are turned off again after each connect, since a new connection has the default
    // processor.
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    execute(u"set datestyle = 'ISO, YMD'; set intervalstyle = 'postgres'; "
            "set lock_timeout = '%1ms'"_s.arg(lockTimeoutMs(timeoutSeconds_)));
}

// Nothing is done while the connection is OK. A connection that went bad is reset in place and its
// session settings applied again; with no connection at all a full connect is made.
void PgEngine::reconnectIfLost() {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK)
        return;
    if (conn_) {
        // The server went away and may be back: try again, within the timeout.
        PQreset(conn_);
        if (PQstatus(conn_) == CONNECTION_OK) {
            configureSession();
            return;
        }
        throw DbError(messages::serverLost(lastLine(PQerrorMessage(conn_))));
    }
    connect();
}

// The new timeout is sent to a live connection at once; otherwise configureSession applies it at
// the next connect.
void PgEngine::setTimeoutSeconds(int seconds) {
    timeoutSeconds_ = seconds;
    if (conn_ && PQstatus(conn_) == CONNECTION_OK)
        run(u"set lock_timeout = '%1ms'"_s.arg(lockTimeoutMs(seconds)));
}

void PgEngine::queueInsert(const QString& head, std::vector<QByteArray>&& row,
                           std::vector<bool>&& nulls) {
    // Rows of another table or column list cannot share one statement, so what is queued is sent
    // before the new head is taken.
    if (queued_.rows > 0 && queued_.head != head)
        sendQueuedInserts();
    if (queued_.rows == 0) {
        queued_.head = head;
        queued_.columns = int(row.size());
    }
    for (size_t i = 0; i < row.size(); ++i) {
        queued_.parameters.push_back(std::move(row[i]));
        queued_.nulls.push_back(nulls[i]);
    }
    ++queued_.rows;
    // A statement takes at most 65,535 parameters; a thousand rows is round trips enough.
    constexpr int maxRows = 1000;
    constexpr int maxParameters = 65535;
    // With 70 columns, after 936 rows there are 65,520 parameters and another row would pass
    // 65,535, so the queue is sent at 936 rows rather than 1000.
    if (queued_.rows >= maxRows || int(queued_.parameters.size()) + queued_.columns > maxParameters)
        sendQueuedInserts();
}

void PgEngine::sendQueuedInserts() {
    if (queued_.rows == 0)
        return;
    // The queue is emptied before sending, because run calls sendQueuedInserts itself and must
    // find nothing left.
    const QueuedInserts rows = std::exchange(queued_, QueuedInserts{});
    QString sql = rows.head;
    sql.reserve(sql.size() + rows.rows * rows.columns * 7);
    int mark = 0;
    for (int row = 0; row < rows.rows; ++row) {
        // Two rows of two columns give the head followed by "($1, $2), ($3, $4)".
        sql += row ? u", ("_s : u"("_s;
        for (int column = 0; column < rows.columns; ++column) {
            if (column)
                sql += u", "_s;
            sql += u'$' + QString::number(++mark);
        }
        sql += u')';
    }
    try {
        run(sql, rows.parameters, rows.nulls);
    } catch (const DbError& error) {
        // The server's reason is kept, since the transaction is now failed and the commit must
        // report why.
        failedInsert_ = error.message();
        throw;
    }
}

PgEngine::Result PgEngine::run(const QString& sql, const std::vector<QByteArray>& parameters,
                               const std::vector<bool>& nulls, bool retryWhenLost) {
    // Every statement first sends the rows queued before it, so inserts and later reads or writes
    // keep their order.
    sendQueuedInserts(); // what was added before goes first
    reconnectIfLost();
    const QByteArray text = sql.toUtf8();
    std::vector<const char*> values(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
        values[i] = (i < nulls.size() && nulls[i]) ? nullptr : parameters[i].constData();
    // Taken before the call, since after a failure the transaction status may have changed or the
    // connection gone.
    const bool wasInTransaction = inTransaction();
    Result result(PQexecParams(conn_, text.constData(), int(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0));
    const ExecStatusType status = result.result ? PQresultStatus(result.result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    // A read that met a connection the server had dropped (a restart between two actions) is
    // read again once on a new connection; a write never is, it may have been done.
    if (retryWhenLost && !wasInTransaction && connectionLost(result.result, conn_)) {
        PQreset(conn_);
        if (PQstatus(conn_) == CONNECTION_OK) {
            configureSession();
            return run(sql, parameters, nulls, false);
        }
    }
    // raise never returns, so no value is needed after it.
    raise(result.result, conn_, timeoutSeconds_);
}

// The callback gives the dialect the kind of each column of the statement's source.
QString PgEngine::render(const dialect::Statement& statement) {
    return dialect::renderPostgres(
        statement, [&](const QString& column) { return columnKind(statement.source, column); });
}

void PgEngine::execute(const QString& sql) {
    sendQueuedInserts();
    // Any text may pass here, table changes included, so the column kinds remembered for earlier
    // statements are dropped first.
    forgetColumnKinds();
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
        reconnectIfLost();
    // Several statements in one text: the simple protocol takes them all.
    Result result(PQexec(conn_, sql.toUtf8().constData()));
    const ExecStatusType status = result.result ? PQresultStatus(result.result) : PGRES_FATAL_ERROR;
    // An empty text is not an error here.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
        raise(result.result, conn_, timeoutSeconds_);
}

// Returns an empty QVariant for no row, no column or a null first cell. Booleans come back as
// integers 0 or 1 and dates as day numbers, matching readInto.
QVariant PgEngine::value(const QString& sql) {
    const Result result = run(sql, {}, {}, true);
    if (PQntuples(result.result) == 0 || PQnfields(result.result) == 0 ||
        PQgetisnull(result.result, 0, 0))
        return {};
    // The first column, converted as rows are.
    const char* text = PQgetvalue(result.result, 0, 0);
    switch (PQftype(result.result, 0)) {
    case BoolOid:
        return QVariant::fromValue(qint64(text[0] == 't' ? 1 : 0));
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return QVariant::fromValue(qint64(std::strtoll(text, nullptr, 10)));
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return std::strtod(text, nullptr);
    case DateOid:
    case TimestampOid:
    case TimestamptzOid:
        if (const auto day = dayNumberOf(text, PQgetlength(result.result, 0, 0)))
            return *day;
        break;
    default:
        break;
    }
    return QString::fromUtf8(text, PQgetlength(result.result, 0, 0));
}

void PgEngine::select(const QString& sql, std::vector<FieldDef>& fields, RowStore& rows,
                      int /*expectedRows: the server says how many there are*/) {
    const Result result = run(sql, {}, {}, true);
    const PGresult* r = result.result;
    // Field definitions are built from the server's type oid and modifier through declaredTypeOf,
    // so a column of an unlisted type gets an empty declared type.
    const int columnCount = PQnfields(r);
    fields.assign(size_t(columnCount), FieldDef{});
    for (int i = 0; i < columnCount; ++i)
        fields[size_t(i)] = fieldDefFromDeclaredType(QString::fromUtf8(PQfname(r, i)),
                                                     declaredTypeOf(PQftype(r, i), PQfmod(r, i)));
    rows.reset(columnCount);
    const int count = PQntuples(r);
    rows.reserveRows(count);
    for (int row = 0; row < count; ++row) {
        const int stored = rows.addRow();
        for (int i = 0; i < columnCount; ++i)
            readInto(r, row, i, rows, stored);
    }
}

int PgEngine::change(const QString& sql) {
    const Result result = run(sql);
    // PQcmdTuples gives an empty text for commands that report no row count, and atoi reads that
    // as 0.
    return std::atoi(PQcmdTuples(result.result));
}

void PgEngine::begin() {
    // Desks write at the same time on a server, so nothing global is taken here: a save whose
    // checks must hold until it commits locks the rows it checks (Connection::lockRow), and a
    // second desk waits only when it saves the same item.
    failedInsert_.clear();
    // Run clears no queued rows here; any left before the begin are sent first, outside the new
    // transaction.
    run(u"begin"_s);
}

void PgEngine::commit() {
    sendQueuedInserts();
    // The server ends a transaction that met an error with a rollback even when asked to
    // commit, and says nothing of it: that must not pass for a commit.
    if (conn_ && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        // The reason is taken out before the rollback so a later commit does not report it again.
        const QString reason = std::exchange(failedInsert_, QString());
        rollback();
        throw DbError(reason.isEmpty() ? messages::statementFailed(
                                             u"the transaction met an error and was rolled back"_s)
                                       : reason);
    }
    run(u"commit"_s);
}

void PgEngine::rollback() {
    // Cleared before the rollback is run, since run sends queued rows first and would otherwise
    // send them only to have them rolled back.
    queued_ = QueuedInserts{}; // rows that never went to the server go with the transaction
    if (inTransaction())
        run(u"rollback"_s);
}

bool PgEngine::inTransaction() const {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    // A command still in progress also counts as inside a transaction; a lost connection counts as
    // outside.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool PgEngine::isTable(const QString& source) {
    // to_regclass gives null for a name that does not exist instead of failing, so an unknown
    // source returns false.
    const Result result = run(u"select relkind from pg_class where oid = to_regclass($1)"_s,
                              {source.toUtf8()}, {}, true);
    if (PQntuples(result.result) == 0 || PQgetisnull(result.result, 0, 0))
        return false;
    const char kind = PQgetvalue(result.result, 0, 0)[0];
    // Relation kinds r and p are ordinary and partitioned tables; views and other relations are
    // not tables.
    return kind == 'r' || kind == 'p';
}

namespace {

// Appends to the vectors passed in, so the caller's parameters keep their positions and bound
// values are numbered from the first free mark.
void bindAll(const std::vector<BoundValue>& values, std::vector<QByteArray>& parameters,
             std::vector<bool>& nulls) {
    for (const BoundValue& bound : values) {
        const auto text = parameterText(*bound.value, bound.kind);
        parameters.push_back(text ? *text : QByteArray());
        nulls.push_back(!text);
    }
}

} // namespace

qint64 PgEngine::insertRow(const QString& table, const QStringList& columns,
                           const std::vector<BoundValue>& values) {
    QString sql;
    if (columns.isEmpty()) {
        // With no columns given, every column takes its default and only the new key comes back.
        sql = u"insert into %1 default values returning oid"_s.arg(quotedName(table));
    } else {
        QStringList names, marks;
        for (const QString& column : columns) {
            names.append(quotedName(column));
            marks.append(u"$%1"_s.arg(marks.size() + 1));
        }
        sql = u"insert into %1 (%2) values (%3) returning oid"_s.arg(
            quotedName(table), names.join(u", "_s), marks.join(u", "_s));
    }
    std::vector<QByteArray> parameters;
    std::vector<bool> nulls;
    bindAll(values, parameters, nulls);
    const Result result = run(sql, parameters, nulls);
    // No row returned, or a null key, gives 0.
    if (PQntuples(result.result) == 0 || PQgetisnull(result.result, 0, 0))
        return 0;
    return std::strtoll(PQgetvalue(result.result, 0, 0), nullptr, 10);
}

int PgEngine::updateRow(const QString& table, const QStringList& columns,
                        const std::vector<BoundValue>& values, qint64 key) {
    QStringList assignments;
    for (const QString& column : columns)
        assignments.append(u"%1 = $%2"_s.arg(quotedName(column)).arg(assignments.size() + 1));
    // The key is the last parameter: two columns give "a = $1, b = $2 where oid = $3".
    const QString sql =
        u"update %1 set %2 where oid = $%3"_s.arg(quotedName(table), assignments.join(u", "_s))
            .arg(values.size() + 1);
    std::vector<QByteArray> parameters;
    std::vector<bool> nulls;
    bindAll(values, parameters, nulls);
    parameters.push_back(QByteArray::number(key));
    nulls.push_back(false);
    const Result result = run(sql, parameters, nulls);
    return std::atoi(PQcmdTuples(result.result));
}

bool PgEngine::reread(const QString& source, const QStringList& columns, qint64 key, RowStore& rows,
                      int row) {
    QStringList names;
    // Names are lowercased before quoting, so they match the server's folded lowercase names.
    for (const QString& column : columns)
        names.append(quotedName(column.toLower()));
    const QString sql = u"select %1 from %2 where oid = $1"_s.arg(
        names.isEmpty() ? u"*"_s : names.join(u", "_s), quotedName(source.toLower()));
    const Result result = run(sql, {QByteArray::number(key)});
    if (PQntuples(result.result) == 0)
        return false;
    // Extra columns from the server beyond the row store's width are left out.
    const int count = std::min(PQnfields(result.result), rows.columnCount());
    for (int i = 0; i < count; ++i)
        readInto(result.result, 0, i, rows, row);
    return true;
}

QStringList PgEngine::objectNames(const QString& type) {
    QString sql;
    if (type == u"table")
        sql = u"select table_name from information_schema.tables where table_schema = "
              "current_schema() and table_type = 'BASE TABLE' order by 1"_s;
    else if (type == u"view")
        sql = u"select table_name from information_schema.tables where table_schema = "
              "current_schema() and table_type = 'VIEW' order by 1"_s;
    else if (type == u"index")
        // The keys' own indexes are part of the tables, as on the file.
        sql = u"select i.indexname from pg_indexes i where i.schemaname = current_schema() "
              "and not exists (select 1 from pg_constraint c where c.conname = i.indexname) "
              "order by 1"_s;
    else
        return {};
    const Result result = run(sql, {}, {}, true);
    QStringList names;
    for (int row = 0; row < PQntuples(result.result); ++row)
        names.append(QString::fromUtf8(PQgetvalue(result.result, row, 0)));
    return names;
}

std::vector<ColumnInfo> PgEngine::columnsOf(const QString& tableOrView) {
    const Result result =
        run(u"select a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
            "coalesce(pg_get_expr(d.adbin, d.adrelid), ''), "
            "exists (select 1 from pg_index i where i.indrelid = a.attrelid and i.indisprimary "
            "and a.attnum = any(i.indkey)) "
            "from pg_attribute a left join pg_attrdef d on d.adrelid = a.attrelid and "
            "d.adnum = a.attnum where a.attrelid = to_regclass($1) and a.attnum > 0 and "
            "not a.attisdropped order by a.attnum"_s,
            {tableOrView.toUtf8()}, {}, true);
    std::vector<ColumnInfo> columns;
    for (int row = 0; row < PQntuples(result.result); ++row) {
        ColumnInfo column;
        column.name = QString::fromUtf8(PQgetvalue(result.result, row, 0));
        column.declaredType = QString::fromUtf8(PQgetvalue(result.result, row, 1));
        column.notNull = PQgetvalue(result.result, row, 2)[0] == 't';
        column.defaultValue = QString::fromUtf8(PQgetvalue(result.result, row, 3));
        column.primaryKey = PQgetvalue(result.result, row, 4)[0] == 't';
        columns.push_back(std::move(column));
    }
    return columns;
}

QString PgEngine::integrityCheck() {
    // The server keeps its own files whole (write-ahead log); what can still fail is reading
    // them. Every table is read through once.
    QStringList findings;
    for (const QString& table : objectNames(u"table"_s)) {
        try {
            // A table that cannot be read adds its name and the error, and the check goes on with
            // the next table.
            run(u"select count(*) from "_s + quotedName(table));
        } catch (const DbError& error) {
            findings.append(table + u": "_s + error.message());
        }
    }
    // The text "ok" stands for no findings, otherwise one finding per line.
    return findings.isEmpty() ? u"ok"_s : findings.join(u'\n');
}

QStringList PgEngine::queryPlan(const QString& sql) {
    const Result result = run(u"explain "_s + sql, {}, {}, true);
    QStringList steps;
    for (int row = 0; row < PQntuples(result.result); ++row)
        steps.append(QString::fromUtf8(PQgetvalue(result.result, row, 0)).trimmed());
    return steps;
}

int PgEngine::schemaVersion() {
    // A missing table means version 0, so the version is read only after the table is found.
    const QVariant present = value(u"select to_regclass('quillet_meta') is not null"_s);
    if (!present.toBool())
        return 0;
    return value(u"select version from quillet_meta"_s).toInt();
}

void PgEngine::setSchemaVersion(int version) {
    run(u"create table if not exists quillet_meta (version integer not null)"_s);
    const Result updated =
        run(u"update quillet_meta set version = $1"_s, {QByteArray::number(version)});
    // An update that changed no row means the table is empty, and the first version is inserted.
    if (std::atoi(PQcmdTuples(updated.result)) == 0)
        run(u"insert into quillet_meta (version) values ($1)"_s, {QByteArray::number(version)});
}

std::unique_ptr<BulkWriter> PgEngine::bulkInsert(const QString& table, const QStringList& columns) {
    return std::make_unique<PgBulkWriter>(*this, table, columns);
}

} // namespace platform::postgres
