/*
 * Wraps the SQLite C calls the engine uses. prepare, step and execute turn any failing result code
 * into a DbError or BusyError through raise, which picks the message by the primary code. bind,
 * bindText, read and readInto move values between the engine and CellValue or RowStore. A
 * replacement like function matches case-insensitively over whole code points, with a byte path
 * when both sides are ASCII. Statements are owned by StatementHandle, so an exception from raise
 * finalizes whatever was prepared.
 */
#include "platform/data/sqlite/SqliteSupport.h"

#include "platform/data/DbError.h"
#include "platform/data/DbMessages.h"

#include <QList>

namespace platform::sqlite {

QString engineMessage(sqlite3* db) {
    // With no connection the message is the engine's text for code 0.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(0));
}

void raise(sqlite3* db, int rc, int timeoutSeconds) {
    // Extended codes carry the primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517, masks to
    // 5, which is SQLITE_BUSY.
    const int primary = rc & 0xff;
    const QString detail = db ? engineMessage(db) : QString::fromUtf8(sqlite3_errstr(rc));
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw BusyError(messages::busy(timeoutSeconds, detail));
    case SQLITE_READONLY:
        // The engine tells a file moved or replaced under it apart from a read-only one.
        if (rc == SQLITE_READONLY_DBMOVED ||
            (db && sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED))
            throw DbError(messages::fileReplaced(detail));
        throw DbError(messages::readOnly(detail));
    case SQLITE_CANTOPEN:
        // The file opened, so what cannot be made is the journal beside it.
        throw DbError(messages::folderNotWritable(detail));
    case SQLITE_FULL:
        throw DbError(messages::diskFull(detail));
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        throw DbError(messages::damaged(detail));
    case SQLITE_IOERR:
        throw DbError(messages::ioError(detail));
    default:
        throw DbError(messages::statementFailed(detail));
    }
}

StatementHandle prepare(sqlite3* db, const QString& sql, int timeoutSeconds) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    // The length counts the terminating NUL. Only the first statement is prepared, and any text
    // after it is ignored; text of only blanks gives a null handle without an error.
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()) + 1, &raw, nullptr);
    StatementHandle statement(raw);
    if (rc != SQLITE_OK)
        raise(db, rc, timeoutSeconds);
    return statement;
}

bool step(sqlite3* db, sqlite3_stmt* statement, int timeoutSeconds) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The step's own code is the generic SQLITE_ERROR in places; reset gives the precise one.
    const int precise = sqlite3_reset(statement);
    // raise never returns, so no value follows.
    raise(db, precise != SQLITE_OK ? precise : rc, timeoutSeconds);
}

void execute(sqlite3* db, const QString& sql, int timeoutSeconds) {
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = utf8.constData();
    // Each pass prepares the next statement from tail; e.g. "create table a(x); insert into a
    // values(1);" takes two passes, after which tail points at the closing NUL.
    while (tail && *tail) {
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, -1, &raw, &next);
        StatementHandle statement(raw);
        if (rc != SQLITE_OK)
            raise(db, rc, timeoutSeconds);
        tail = next;
        if (!statement) // only blanks or comments were left
            continue;
        // Each statement runs to completion and is finalized at the end of its pass, before the
        // next is prepared, so a later statement sees the earlier one's changes.
        while (step(db, statement.get(), timeoutSeconds)) {
        }
    }
}

void bindText(sqlite3_stmt* statement, int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because utf8 is gone once
    // this returns.
    sqlite3_bind_text64(statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                        SQLITE_TRANSIENT, SQLITE_UTF8);
}

void bind(sqlite3_stmt* statement, int index, const CellValue& value) {
    switch (value.type) {
    case CellType::Null:
        sqlite3_bind_null(statement, index);
        break;
    case CellType::Integer:
        sqlite3_bind_int64(statement, index, value.integer);
        break;
    case CellType::Float:
        sqlite3_bind_double(statement, index, value.real);
        break;
    case CellType::Text:
        bindText(statement, index, value.text);
        break;
    }
}

void readInto(sqlite3_stmt* statement, int column, RowStore& store, int row) {
    // The value's stored type picks the store call, so a column can hold different types from row
    // to row.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        store.setNull(row, column);
        break;
    case SQLITE_INTEGER:
        store.setInteger(row, column, sqlite3_column_int64(statement, column));
        break;
    case SQLITE_FLOAT:
        store.setFloat(row, column, sqlite3_column_double(statement, column));
        break;
    default: { // text, and blobs kept as their bytes
        // Text is fetched before its byte count, the order in which the count matches the returned
        // text; a null pointer, as for an empty blob, becomes an empty text. The length is passed
        // along, so NUL bytes inside are kept.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const int bytes = sqlite3_column_bytes(statement, column);
        store.setText(row, column, text ? text : "", std::size_t(bytes));
        break;
    }
    }
}

CellValue read(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return CellValue::null();
    case SQLITE_INTEGER:
        return CellValue::ofInteger(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return CellValue::ofFloat(sqlite3_column_double(statement, column));
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const int bytes = sqlite3_column_bytes(statement, column);
        // Decoded with its byte length, so a NUL inside does not end the text.
        return CellValue::ofText(QString::fromUtf8(text ? text : "", bytes));
    }
    }
}

namespace {

// A like pattern or a text, case-folded into code points so '_' takes a whole character.
QList<uint> foldedCodePoints(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const int bytes = sqlite3_value_bytes(value);
    // toUcs4 joins surrogate pairs, so a character outside the basic plane is one element and '_'
    // matches it whole.
    return QString::fromUtf8(text ? text : "", bytes).toCaseFolded().toUcs4();
}

template <typename T> bool asciiFoldEqual(T a, T b) {
    // Only A to Z are lowered; every other byte must match exactly.
    const auto lower = [](T c) { return (c >= 'A' && c <= 'Z') ? T(c + ('a' - 'A')) : c; };
    return lower(a) == lower(b);
}

// '%' any run of characters, '_' one character; the rest compares case-insensitively.
// Backtracks only to the last '%', which is enough for these two wildcards.
template <typename Char, typename Equal>
bool wildcardMatch(const Char* pattern, std::size_t patternLength, const Char* text,
                   std::size_t textLength, Equal equal) {
    // star marks the last '%' seen, with size_t(-1) meaning none yet; resume is the text position
    // that '%' is currently taken to end before.
    std::size_t p = 0, t = 0;
    std::size_t star = std::size_t(-1), resume = 0;
    while (t < textLength) {
        if (p < patternLength && pattern[p] == Char('%')) {
            star = p++;
            resume = t;
        } else if (p < patternLength && (pattern[p] == Char('_') || equal(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (star != std::size_t(-1)) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // The text is used up; trailing '%' may match nothing, but any other pattern left means no
    // match.
    while (p < patternLength && pattern[p] == Char('%'))
        ++p;
    return p == patternLength;
}

bool isAscii(const unsigned char* text, int bytes) {
    // Any byte of 0x80 or more belongs to a multibyte UTF-8 character.
    for (int i = 0; i < bytes; ++i)
        if (text[i] >= 0x80)
            return false;
    return true;
}

void likeFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    // The engine evaluates text LIKE pattern as like(pattern, text), so the pattern comes first.
    sqlite3_value* pattern = arguments[0];
    sqlite3_value* text = arguments[1];
    // A null on either side gives null, as the built-in like does.
    if (sqlite3_value_type(pattern) == SQLITE_NULL || sqlite3_value_type(text) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* patternBytes = sqlite3_value_text(pattern);
    const int patternLength = sqlite3_value_bytes(pattern);
    const auto* textBytes = sqlite3_value_text(text);
    const int textLength = sqlite3_value_bytes(text);
    bool matched;
    // Bytes can be compared one by one only when both sides are ASCII; otherwise both are decoded
    // and case-folded.
    if (isAscii(patternBytes, patternLength) && isAscii(textBytes, textLength)) {
        // Pinyin and numbers, the common case, need no decoding.
        matched = wildcardMatch(patternBytes, std::size_t(patternLength), textBytes,
                                std::size_t(textLength), asciiFoldEqual<unsigned char>);
    } else {
        const QList<uint> p = foldedCodePoints(pattern);
        const QList<uint> t = foldedCodePoints(text);
        matched = wildcardMatch(p.constData(), std::size_t(p.size()), t.constData(),
                                std::size_t(t.size()), [](uint a, uint b) { return a == b; });
    }
    sqlite3_result_int(context, matched ? 1 : 0);
}

} // namespace

void installLike(sqlite3* db) {
    // Only the two-argument like is replaced; a LIKE with ESCAPE calls the three-argument form,
    // which stays the engine's.
    sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               likeFunction, nullptr, nullptr, nullptr);
}

} // namespace platform::sqlite
