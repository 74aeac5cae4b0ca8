/*
 * Opens one select and keeps all of its rows in memory for a cursor. open translates the dialect
 * text for the connection and runs it through the engine into a RowStore. It then fills in kinds
 * for expression columns and checks any declared fields before it swaps the results into Impl.
 * Impl holds the state the Query methods and Field share: the field definitions, the rows, the
 * current row with its bof/eof flags, and the edit buffer with its written marks. Every move first
 * posts an open edit. Callers set the connection, SQL and declared fields before open. Setting a
 * new connection closes the query.
 */
#include "platform/data/Collation.h"
#include "platform/data/DateConv.h"
#include "platform/data/DbError.h"
#include "platform/data/DbMessages.h"
#include "platform/data/QueryImpl.h"

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// Whole-number columns accept only whole numbers, Float accepts Integer, and Unknown accepts
// anything.
bool compatible(const FieldDef& declared, const FieldDef& actual) {
    switch (declared.kind) {
    case FieldKind::AutoNumber:
    case FieldKind::Integer:
        return actual.kind == FieldKind::AutoNumber || actual.kind == FieldKind::Integer;
    case FieldKind::Text:
        // A short text column only: long text could not be shown or kept the same way.
        return actual.kind == FieldKind::Text &&
               (declared.size <= 0 || (actual.size > 0 && actual.size <= declared.size));
    case FieldKind::LongText:
        return actual.kind == FieldKind::Text || actual.kind == FieldKind::LongText;
    case FieldKind::Float:
        return actual.kind == FieldKind::Float || actual.kind == FieldKind::Integer;
    case FieldKind::DateTime:
    case FieldKind::Boolean:
        return actual.kind == declared.kind;
    case FieldKind::Unknown:
        return true;
    }
    return false;
}

QString describe(const FieldDef& def) {
    // Bounded text shows its size in parentheses after the kind name, so a mismatch message shows
    // both sizes.
    if (def.kind == FieldKind::Text && def.size > 0)
        return u"%1(%2)"_s.arg(fieldKindName(def.kind)).arg(def.size);
    return fieldKindName(def.kind);
}

// An expression column has no declared type: take the kind from the values it holds.
FieldKind kindFromValues(const RowStore& rows, int column) {
    // The first non-null value decides. Text gives LongText because no size is known, and a column
    // of only nulls stays Unknown.
    for (int r = 0; r < rows.rowCount(); ++r) {
        switch (rows.cell(r, column).type) {
        case CellType::Null:
            continue;
        case CellType::Integer:
            return FieldKind::Integer;
        case CellType::Float:
            return FieldKind::Float;
        case CellType::Text:
            return FieldKind::LongText;
        }
    }
    return FieldKind::Unknown;
}

bool isNumber(CellType type) {
    return type == CellType::Integer || type == CellType::Float;
}

// Only for cells isNumber accepts: anything not Integer is read as the real.
double numberOf(const Cell& c) {
    return c.type == CellType::Integer ? double(c.integer) : c.real;
}

} // namespace

// --- Query::Impl --------------------------------------------------------------------------

Connection::Impl& Query::Impl::connectionImpl() const {
    // A null or closed connection both throw notConnected.
    if (!connection || !connection->isOpen())
        throw DbError(messages::notConnected());
    return *connection->impl();
}

void Query::Impl::requireActive() const {
    if (state == State::Inactive)
        throw DbError(messages::queryClosed());
}

void Query::Impl::requireColumn(int column) const {
    if (column < 0 || size_t(column) >= fields.size())
        throw DbError(messages::fieldNotFound(QString::number(column)));
}

int Query::Impl::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int Query::Impl::requireField(const QString& name) const {
    requireActive();
    const int column = fieldIndex(name);
    if (column < 0)
        throw DbError(messages::fieldNotFound(name));
    return column;
}

CellValue Query::Impl::currentValue(int column) const {
    requireActive();
    requireColumn(column);
    // While editing, the buffer is the current value, even when no row is current, as in an insert
    // on an empty result.
    if (state == State::Edit || state == State::Insert)
        return buffer[size_t(column)];
    if (current < 0)
        throw DbError(messages::noCurrentRecord());
    return rows.value(current, column);
}

void Query::Impl::write(int column, CellValue value) {
    requireActive();
    requireColumn(column);
    if (state != State::Edit && state != State::Insert)
        throw DbError(messages::notEditing());
    buffer[size_t(column)] = std::move(value);
    // The written marks keep track of which buffered columns were set, apart from the values in
    // the buffer.
    written[size_t(column)] = true;
}

// --- Query: opening -----------------------------------------------------------------------

Query::Query(Connection* connection) : d(std::make_unique<Impl>()) {
    d->connection = connection;
}

Query::~Query() = default;

void Query::setConnection(Connection* connection) {
    close();
    d->connection = connection;
}

Connection* Query::connection() const {
    return d->connection;
}

void Query::setSql(const QString& text) {
    d->sql = text;
}

QString Query::sql() const {
    return d->sql;
}

void Query::setDeclaredFields(std::vector<FieldDef> fields) {
    d->declared = std::move(fields);
}

void Query::setAfterOpen(std::function<void()> handler) {
    d->afterOpen = std::move(handler);
}

int countRows(Connection& connection, const QString& select) {
    // The same translation open uses, so the count matches the rows open would load.
    const TranslatedStatement statement = translateStatement(select, connection);
    if (statement.kind != StatementKind::Select)
        throw DbError(messages::openNeedsSelect());
    // Wraps the engine SQL as a subquery aliased counted. The first column of the first row is the
    // count.
    return connection.nativeValue(u"select count(*) from ("_s + statement.sql + u") counted"_s)
        .toInt();
}

void Query::open() {
    // Closes first, so if any later step throws, the query is left inactive rather than showing
    // old rows.
    close();
    Connection::Impl& connection = d->connectionImpl();
    TranslatedStatement statement = translateStatement(d->sql, *d->connection);
    if (statement.kind != StatementKind::Select)
        throw DbError(messages::openNeedsSelect());

    std::vector<FieldDef> fields;
    RowStore rows;
    // The expected row count is the statement's top capped at 50000. It is 0 when there is no top,
    // where top is -1.
    connection.open().select(statement.sql, fields, rows,
                             statement.top > 0 ? std::min(statement.top, 50000) : 0);
    const int columnCount = int(fields.size());
    // Engines give Unknown for expressions, so their kind comes from the loaded values instead.
    for (int i = 0; i < columnCount; ++i)
        if (fields[size_t(i)].kind == FieldKind::Unknown)
            fields[size_t(i)].kind = kindFromValues(rows, i);

    // Every declared field must exist, matched by case-insensitive name, and be compatible. The
    // checks come before Impl is changed, so a mismatch throws with the query still closed.
    for (const FieldDef& declared : d->declared) {
        const auto found = std::find_if(fields.begin(), fields.end(), [&](const FieldDef& f) {
            return f.name.compare(declared.name, Qt::CaseInsensitive) == 0;
        });
        if (found == fields.end())
            throw DbError(messages::declaredFieldMissing(declared.name));
        if (!compatible(declared, *found))
            throw DbError(messages::declaredFieldMismatch(declared.name, describe(declared),
                                                          describe(*found)));
    }

    d->statement = std::move(statement);
    d->fields = std::move(fields);
    d->rows = std::move(rows);
    d->state = State::Browse;
    // The first row is current when there are rows, and -1 otherwise. atBof is always set, and
    // atEof only for an empty result.
    d->current = d->rows.rowCount() > 0 ? 0 : -1;
    d->atBof = true;
    d->atEof = d->rows.rowCount() == 0;
    // afterOpen runs once the query is fully in Browse state, so the handler can read fields.
    if (d->afterOpen)
        d->afterOpen();
}

int Query::execSql() {
    Connection::Impl& connection = d->connectionImpl();
    const TranslatedStatement statement = translateStatement(d->sql, *d->connection);
    // Selects are refused here, and anything else returns the engine's changed-row count.
    if (statement.kind == StatementKind::Select)
        throw DbError(messages::execNeedsNoRows());
    return connection.open().change(statement.sql);
}

void Query::close() {
    d->state = State::Inactive;
    d->fields.clear();
    // Clears every field of Impl that open sets, except the statement.
    d->rows.reset(0);
    d->current = -1;
    d->atBof = d->atEof = true;
    d->buffer.clear();
    d->written.clear();
}

bool Query::active() const {
    return d->state != State::Inactive;
}

Query::State Query::state() const {
    return d->state;
}

// --- Query: moving ------------------------------------------------------------------------

int Query::recordCount() const {
    return active() ? d->rows.rowCount() : 0;
}

bool Query::eof() const {
    // An inactive query reports both eof and bof.
    return !active() || d->atEof;
}

bool Query::bof() const {
    return !active() || d->atBof;
}

namespace {

// Moving away from a row being edited keeps the edit, as the old data sets did.
void leaveEditing(Query& query) {
    if (query.state() == Query::State::Edit || query.state() == Query::State::Insert)
        query.post();
}

} // namespace

void Query::first() {
    d->requireActive();
    leaveEditing(*this);
    const bool empty = d->rows.rowCount() == 0;
    // On an empty result, current is -1 and both flags are set.
    d->current = empty ? -1 : 0;
    d->atBof = true;
    d->atEof = empty;
}

void Query::next() {
    d->requireActive();
    leaveEditing(*this);
    // With 3 rows and current at 2, next leaves current at 2 and sets atEof. On an empty result
    // current stays -1.
    if (d->current >= 0 && d->current + 1 < d->rows.rowCount()) {
        ++d->current;
        d->atBof = false;
    } else {
        d->atEof = true; // stays on the last row
    }
}

void Query::prior() {
    d->requireActive();
    leaveEditing(*this);
    // Moving back from row 1 reaches row 0 without setting atBof. Only a prior from row 0 sets it.
    if (d->current > 0) {
        --d->current;
        d->atEof = false;
    } else {
        d->atBof = true; // stays on the first row
    }
}

void Query::last() {
    d->requireActive();
    leaveEditing(*this);
    const int count = d->rows.rowCount();
    // With no rows this gives -1 and sets both flags.
    d->current = count - 1;
    d->atBof = count == 0;
    d->atEof = count == 0;
}

int Query::recNo() const {
    // Zero-based, and -1 when inactive or empty.
    return active() ? d->current : -1;
}

void Query::setRecNo(int row) {
    d->requireActive();
    leaveEditing(*this);
    // Throws for an index outside 0 to rowCount-1. An open edit has already been posted by then.
    if (row < 0 || row >= d->rows.rowCount())
        throw DbError(messages::recordOutOfRange(row, d->rows.rowCount()));
    d->current = row;
    d->atBof = d->atEof = false;
}

bool Query::locate(const QString& fieldName, const QVariant& value) {
    // requireField also checks that the query is active. An open edit is posted even when no row
    // matches.
    const int column = d->requireField(fieldName);
    leaveEditing(*this);
    const FieldDef& def = d->fields[size_t(column)];
    const RowStore& rows = d->rows;
    // An invalid or null QVariant looks for the first null cell, and null cells match nothing
    // else.
    const bool wantNull = !value.isValid() || value.isNull();
    const QString wantedText = convert::variantText(value);
    const QByteArray wantedUtf8 = wantedText.toUtf8();

    // Numbers compare as numbers ("7" finds 7); dates by their text form, to the second.
    bool numeric = false;
    double wantedNumber = 0;
    // Date-time and boolean columns skip numeric matching, so a QDateTime or true is matched
    // through its text form.
    if (def.kind != FieldKind::DateTime && def.kind != FieldKind::Boolean && !wantNull)
        wantedNumber = wantedText.trimmed().toDouble(&numeric);

    for (int r = 0; r < rows.rowCount(); ++r) {
        const Cell& c = rows.cell(r, column);
        bool match;
        if (wantNull || c.type == CellType::Null)
            match = wantNull && c.type == CellType::Null;
        else if (numeric && isNumber(c.type))
            match = numberOf(c) == wantedNumber;
        else if (c.type == CellType::Text)
            match = rows.utf8(c) == QByteArrayView(wantedUtf8);
        else
            match = convert::toText(rows.value(r, column), def) == wantedText;
        // Only a match moves the cursor. When no row matches, the current row is unchanged.
        if (match) {
            d->current = r;
            d->atBof = d->atEof = false;
            return true;
        }
    }
    return false;
}

// --- Query: fields and rows ---------------------------------------------------------------

int Query::fieldCount() const {
    return int(d->fields.size());
}

FieldDef Query::fieldDef(int column) const {
    // An inactive query has no fields, so any column throws here.
    d->requireColumn(column);
    return d->fields[size_t(column)];
}

int Query::fieldIndex(const QString& name) const {
    return d->fieldIndex(name);
}

Field Query::fieldByName(const QString& name) {
    return Field(this, d->requireField(name));
}

namespace {

void requireCell(const Query::Impl& d, int row, int column) {
    d.requireColumn(column);
    // Checks against the loaded rows regardless of the cursor, for grids that read any row.
    if (row < 0 || row >= d.rows.rowCount())
        throw DbError(messages::recordOutOfRange(row, d.rows.rowCount()));
}

} // namespace

bool Query::isNull(int row, int column) const {
    requireCell(*d, row, column);
    return d->rows.cell(row, column).type == CellType::Null;
}

QString Query::text(int row, int column) const {
    requireCell(*d, row, column);
    return convert::toText(d->rows.value(row, column), d->fields[size_t(column)]);
}

QVariant Query::value(int row, int column) const {
    requireCell(*d, row, column);
    return convert::toVariant(d->rows.value(row, column), d->fields[size_t(column)]);
}

int Query::compare(int column, int rowA, int rowB) const {
    requireCell(*d, rowA, column);
    requireCell(*d, rowB, column);
    const Cell& a = d->rows.cell(rowA, column);
    const Cell& b = d->rows.cell(rowB, column);
    const bool aNull = a.type == CellType::Null, bNull = b.type == CellType::Null;
    // Nulls sort before all values, and two nulls are equal.
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (isNumber(a.type) && isNumber(b.type)) {
        // Two integers compare as integers, so values too large for a double's 53-bit mantissa
        // still order exactly.
        if (a.type == CellType::Integer && b.type == CellType::Integer)
            return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        const double x = numberOf(a), y = numberOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A number always sorts before a text, whatever the text says.
    if (isNumber(a.type) != isNumber(b.type)) // numbers before texts
        return isNumber(a.type) ? -1 : 1;
    // Texts in the order every order by gives them: pinyin for Chinese.
    return pinyinCompareUtf8(d->rows.utf8(a), d->rows.utf8(b));
}

} // namespace platform
