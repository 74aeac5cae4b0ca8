#include "platform/data/DbError.h"
#include "platform/data/DbMessages.h"
#include "platform/data/QueryImpl.h"

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// Reads the row with this key again, as the select lists its columns, into row `row` of the
// store; so defaults and the engine's own conversions show. False when there is no such row.
bool reread(Query::Impl& d, Engine& engine, int row, qint64 key) {
    return engine.reread(d.statement.source, d.statement.columns, key, d.rows, row);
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
    Engine& engine = d->connectionImpl().open();
    const QString& source = d->statement.source;
    // Writes go to the table the select reads; a view cannot take them.
    if (!engine.isTable(source))
        throw DbError(messages::notUpdatable(source));

    QStringList names;
    std::vector<BoundValue> values;
    for (size_t i = 0; i < d->fields.size(); ++i) {
        if (d->written[i]) {
            names.append(d->fields[i].name);
            values.push_back({&d->buffer[i], d->fields[i].kind});
        }
    }

    if (d->state == State::Insert) {
        // Only the columns written are listed, so the others take their defaults.
        const qint64 key = engine.insertRow(source, names, values);
        const int row = d->rows.addRow();
        if (!reread(*d, engine, row, key)) { // e.g. a select list without oid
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
            if (engine.updateRow(source, names, values, key) == 0)
                throw DbError(messages::rowVanished(source, key));
            const CellValue& newKey = d->buffer[size_t(keyColumn)];
            const bool keyWritten =
                d->written[size_t(keyColumn)] && newKey.type == CellType::Integer;
            reread(*d, engine, d->current, keyWritten ? newKey.integer : key);
        }
    }
    d->buffer.clear();
    d->written.clear();
    d->state = State::Browse;
    d->atBof = d->atEof = false;
}

} // namespace platform
