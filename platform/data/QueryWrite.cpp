#include "platform/data/DbError.h"
#include "platform/data/DbMessages.h"
#include "platform/data/QueryImpl.h"

using namespace Qt::StringLiterals;

namespace platform {

namespace {

QString quotedName(const QString& name) {
    return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"';
}

// Resets a cached statement when leaving, so it holds no read lock between uses.
struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() { sqlite3_reset(statement); }
};

// Writes go to the table the select reads; a view cannot take them.
void requireTable(Connection::Impl& connection, const QString& source) {
    sqlite3_stmt* statement = connection.cachedStatement(
        u"select type from sqlite_master where name = ? collate nocase"_s);
    ResetOnExit reset{statement};
    sqlite::bindText(statement, 1, source);
    const bool found = sqlite::step(connection.handle(), statement, connection.timeoutSeconds);
    if (!found || sqlite::read(statement, 0).text != u"table")
        throw DbError(messages::notUpdatable(source));
}

// Reads the row with this key again, as the select lists its columns, into row `row` of the
// store; so defaults and the engine's own conversions show. False when there is no such row.
bool reread(Query::Impl& d, Connection::Impl& connection, int row, qint64 key) {
    QStringList columns;
    for (const QString& column : d.statement.columns)
        columns.append(quotedName(column));
    const QString sql = u"select %1 from %2 where oid = ?"_s.arg(
        columns.isEmpty() ? u"*"_s : columns.join(u", "_s), quotedName(d.statement.source));
    sqlite3_stmt* statement = connection.cachedStatement(sql);
    ResetOnExit reset{statement};
    sqlite3_bind_int64(statement, 1, key);
    if (!sqlite::step(connection.handle(), statement, connection.timeoutSeconds))
        return false;
    const int count = std::min(sqlite3_column_count(statement), d.rows.columnCount());
    for (int i = 0; i < count; ++i)
        sqlite::readInto(statement, i, d.rows, row);
    return true;
}

} // namespace

void Query::edit() {
    d->requireActive();
    if (d->state == State::Edit || d->state == State::Insert)
        return;
    if (d->rows.rowCount() == 0) { // nothing to edit: start a new row instead
        append();
        return;
    }
    d->buffer.clear();
    for (int i = 0; i < fieldCount(); ++i)
        d->buffer.push_back(d->rows.value(d->current, i));
    d->written.assign(d->fields.size(), false);
    d->state = State::Edit;
}

void Query::append() {
    d->requireActive();
    if (d->state == State::Edit || d->state == State::Insert)
        post();
    d->buffer.assign(d->fields.size(), CellValue::null());
    d->written.assign(d->fields.size(), false);
    d->state = State::Insert;
}

void Query::cancel() {
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    d->buffer.clear();
    d->written.clear();
    d->state = State::Browse;
}

void Query::post() {
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    Connection::Impl& connection = d->connectionImpl();
    sqlite3* db = connection.handle();
    const QString& source = d->statement.source;
    requireTable(connection, source);

    QStringList names;
    std::vector<const CellValue*> values;
    for (size_t i = 0; i < d->fields.size(); ++i) {
        if (d->written[i]) {
            names.append(quotedName(d->fields[i].name));
            values.push_back(&d->buffer[i]);
        }
    }

    if (d->state == State::Insert) {
        // Only the columns written are listed, so the others take their defaults.
        QString sql;
        if (names.isEmpty()) {
            sql = u"insert into %1 default values"_s.arg(quotedName(source));
        } else {
            QStringList marks;
            for (qsizetype i = 0; i < names.size(); ++i)
                marks.append(u"?"_s);
            sql = u"insert into %1 (%2) values (%3)"_s.arg(quotedName(source), names.join(u", "_s),
                                                           marks.join(u", "_s));
        }
        sqlite3_stmt* statement = connection.cachedStatement(sql);
        ResetOnExit reset{statement};
        for (size_t i = 0; i < values.size(); ++i)
            sqlite::bind(statement, int(i) + 1, *values[i]);
        sqlite::step(db, statement, connection.timeoutSeconds);
        const qint64 key = sqlite3_last_insert_rowid(db);

        const int row = d->rows.addRow();
        if (!reread(*d, connection, row, key)) { // e.g. a select list without oid
            for (int i = 0; i < d->rows.columnCount(); ++i)
                d->rows.set(row, i, d->buffer[size_t(i)]);
        }
        d->current = row;
    } else {
        const int keyColumn = d->fieldIndex(u"oid"_s);
        if (keyColumn < 0 || d->rows.cell(d->current, keyColumn).type != CellType::Integer)
            throw DbError(messages::keyMissing(source));
        const qint64 key = d->rows.cell(d->current, keyColumn).integer;
        if (!names.isEmpty()) {
            QStringList assignments;
            for (const QString& name : names)
                assignments.append(name + u" = ?"_s);
            const QString sql = u"update %1 set %2 where oid = ?"_s.arg(quotedName(source),
                                                                        assignments.join(u", "_s));
            sqlite3_stmt* statement = connection.cachedStatement(sql);
            ResetOnExit reset{statement};
            for (size_t i = 0; i < values.size(); ++i)
                sqlite::bind(statement, int(i) + 1, *values[i]);
            sqlite3_bind_int64(statement, int(values.size()) + 1, key);
            sqlite::step(db, statement, connection.timeoutSeconds);
            if (sqlite3_changes(db) == 0)
                throw DbError(messages::rowVanished(source, key));
            const CellValue& newKey = d->buffer[size_t(keyColumn)];
            const bool keyWritten =
                d->written[size_t(keyColumn)] && newKey.type == CellType::Integer;
            reread(*d, connection, d->current, keyWritten ? newKey.integer : key);
        }
    }
    d->buffer.clear();
    d->written.clear();
    d->state = State::Browse;
    d->atBof = d->atEof = false;
}

} // namespace platform
