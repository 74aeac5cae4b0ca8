/*
 * Converts between stored cells and the typed values forms read and write, by the column's kind.
 * Readers (toText, toInteger and the rest) turn a CellValue into a Qt value: null gives zero,
 * empty or false, and unreadable text throws DbError. Writers (fromText, fromInteger and the rest)
 * build the CellValue to store: trimmed empty input gives null for non-text kinds, and text is cut
 * to the column size. Field looks up its column's FieldDef through the query's Impl, which checks
 * that the query is active and the column exists. It then passes the current or buffered value
 * through these converters, and writes go into the Impl's edit buffer.
 */
#include "platform/data/DateConv.h"
#include "platform/data/DbError.h"
#include "platform/data/DbMessages.h"
#include "platform/data/QueryImpl.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace platform {

namespace convert {

namespace {

// Never returns. The callers' switches rely on this instead of a return after it.
[[noreturn]] void fail(const FieldDef& field, const QString& value, const QString& wanted,
                       const QString& detail) {
    throw DbError(messages::conversionFailed(field.name, value, wanted, detail));
}

const QString dateDetail = u"not a date-time: expected yyyy-MM-dd or yyyy-MM-dd hh:mm:ss"_s;

// Fifteen significant digits drop binary noise. For example, 0.1 prints as "0.1" rather than a
// long expansion. variantText uses the same form, so locate compares like with like.
QString numberText(double value) {
    return QString::number(value, 'g', 15);
}

QString booleanText(bool value) {
    return value ? u"True"_s : u"False"_s;
}

// Accepts true or false in any case, or any number: "2" gives true and "0.0" gives false. Anything
// else, such as "yes", gives no value.
std::optional<bool> parseBoolean(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (ok)
        return number != 0;
    return std::nullopt;
}

// Cuts a text to the column's length without splitting a surrogate pair.
QString cutToSize(const QString& value, const FieldDef& field) {
    // Only bounded Text columns are cut. LongText, a size of zero or less, and text already short
    // enough pass through unchanged.
    if (field.kind != FieldKind::Text || field.size <= 0 || value.size() <= field.size)
        return value;
    qsizetype length = field.size;
    // With size 5 and a high surrogate at index 4, the cut keeps 4 characters, so the pair is
    // dropped whole.
    if (value[length - 1].isHighSurrogate())
        --length;
    return value.left(length);
}

} // namespace

QString toText(const CellValue& value, const FieldDef& field) {
    switch (value.type) {
    case CellType::Null:
        return {};
    case CellType::Integer:
        // A number in a date-time column is a day number and shows as date-time text. A number in
        // a boolean column shows as True or False.
        if (field.kind == FieldKind::DateTime)
            return dateTimeText(fromDayNumber(double(value.integer)));
        if (field.kind == FieldKind::Boolean)
            return booleanText(value.integer != 0);
        return QString::number(value.integer);
    case CellType::Float:
        if (field.kind == FieldKind::DateTime)
            return dateTimeText(fromDayNumber(value.real));
        if (field.kind == FieldKind::Boolean)
            return booleanText(value.real != 0);
        return numberText(value.real);
    case CellType::Text:
        return value.text;
    }
    return {};
}

qint64 toInteger(const CellValue& value, const FieldDef& field) {
    switch (value.type) {
    case CellType::Null:
        return 0;
    case CellType::Integer:
        return value.integer;
    case CellType::Float:
        // Rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3.
        return std::llround(value.real);
    case CellType::Text: {
        const QString t = value.text.trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        // Whole numbers are tried first so large integers keep every digit. Then text like "3.7"
        // falls back to a double and rounds to 4.
        const qint64 whole = t.toLongLong(&ok);
        if (ok)
            return whole;
        const double number = t.toDouble(&ok);
        // A parsed value that is not finite is refused, not rounded.
        if (ok && std::isfinite(number))
            return std::llround(number);
        fail(field, value.text, u"整数"_s, u"not an integer"_s);
    }
    }
    return 0;
}

double toFloat(const CellValue& value, const FieldDef& field) {
    switch (value.type) {
    case CellType::Null:
        return 0;
    case CellType::Integer:
        return double(value.integer);
    case CellType::Float:
        return value.real;
    case CellType::Text: {
        const QString t = value.text.trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const double number = t.toDouble(&ok);
        if (ok)
            return number;
        fail(field, value.text, u"数字"_s, u"not a number"_s);
    }
    }
    return 0;
}

QDateTime toDateTime(const CellValue& value, const FieldDef& field) {
    switch (value.type) {
    case CellType::Null:
        // Null and empty text both give the zero date-time, not an invalid one.
        return zeroDateTime();
    case CellType::Integer:
        return fromDayNumber(double(value.integer));
    case CellType::Float:
        return fromDayNumber(value.real);
    case CellType::Text: {
        const QString t = value.text.trimmed();
        if (t.isEmpty())
            return zeroDateTime();
        // Only the yyyy-MM-dd and yyyy-MM-dd hh:mm:ss forms that dateDetail names are expected to
        // parse here.
        if (const auto parsed = parseDateLiteral(t))
            return *parsed;
        fail(field, value.text, u"日期时间"_s, dateDetail);
    }
    }
    return zeroDateTime();
}

bool toBoolean(const CellValue& value, const FieldDef& field) {
    switch (value.type) {
    case CellType::Null:
        return false;
    case CellType::Integer:
        return value.integer != 0;
    case CellType::Float:
        return value.real != 0;
    case CellType::Text: {
        // Blank text reads as false. Otherwise parseBoolean decides, and an unreadable text
        // throws.
        if (value.text.trimmed().isEmpty())
            return false;
        if (const auto parsed = parseBoolean(value.text))
            return *parsed;
        fail(field, value.text, u"布尔值"_s, u"not a boolean"_s);
    }
    }
    return false;
}

QVariant toVariant(const CellValue& value, const FieldDef& field) {
    if (value.type == CellType::Null)
        return {};
    // Stored numbers in date-time and boolean columns become QDateTime and bool. Text in such
    // columns is handed back as text, unconverted.
    if (field.kind == FieldKind::DateTime && value.type != CellType::Text)
        return toDateTime(value, field);
    if (field.kind == FieldKind::Boolean && value.type != CellType::Text)
        return toBoolean(value, field);
    switch (value.type) {
    case CellType::Integer:
        // fromValue keeps the qint64 type rather than letting it narrow.
        return QVariant::fromValue(value.integer);
    case CellType::Float:
        return value.real;
    default:
        return value.text;
    }
}

CellValue fromText(const QString& value, const FieldDef& field) {
    // The trimmed copy is used for every kind except text, which keeps its spaces.
    const QString t = value.trimmed();
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::LongText:
    case FieldKind::Unknown:
        // An empty text stays a zero-length text: the schema relies on it not being null.
        return CellValue::ofText(cutToSize(value, field));
    case FieldKind::DateTime: {
        if (t.isEmpty())
            return CellValue::null();
        const auto parsed = parseDateLiteral(t);
        if (!parsed)
            fail(field, value, u"日期时间"_s, dateDetail);
        // Date-times are stored as a floating day number.
        return CellValue::ofFloat(toDayNumber(*parsed));
    }
    case FieldKind::AutoNumber:
    case FieldKind::Integer: {
        if (t.isEmpty())
            return CellValue::null();
        bool ok = false;
        // Unlike toInteger, a fraction such as "3.5" is refused here, not rounded.
        const qint64 number = t.toLongLong(&ok);
        if (!ok)
            fail(field, value, u"整数"_s, u"not an integer"_s);
        return CellValue::ofInteger(number);
    }
    case FieldKind::Float: {
        if (t.isEmpty())
            return CellValue::null();
        bool ok = false;
        const double number = t.toDouble(&ok);
        if (!ok)
            fail(field, value, u"数字"_s, u"not a number"_s);
        return CellValue::ofFloat(number);
    }
    case FieldKind::Boolean: {
        if (t.isEmpty())
            return CellValue::null();
        const auto parsed = parseBoolean(t);
        if (!parsed)
            fail(field, value, u"布尔值"_s, u"not a boolean"_s);
        // Booleans are stored as the integers 1 and 0.
        return CellValue::ofInteger(*parsed ? 1 : 0);
    }
    }
    return CellValue::null();
}

CellValue fromInteger(qint64 value, const FieldDef& field) {
    // In text columns the number is stored as its decimal text, cut to the column size. Every
    // other kind stores the integer as it is.
    if (field.kind == FieldKind::Text || field.kind == FieldKind::LongText)
        return CellValue::ofText(cutToSize(QString::number(value), field));
    return CellValue::ofInteger(value);
}

CellValue fromDateTime(const QDateTime& value, const FieldDef& field) {
    // An invalid QDateTime writes null.
    if (!value.isValid())
        return CellValue::null();
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::LongText:
        return CellValue::ofText(cutToSize(dateTimeText(value), field));
    case FieldKind::AutoNumber:
    case FieldKind::Integer:
    case FieldKind::Boolean:
        // Whole-number and boolean columns refuse a date-time. Other kinds, such as DateTime,
        // Float and Unknown, get the day number.
        fail(field, dateTimeText(value), fieldKindName(field.kind), u"not a date-time column"_s);
    default:
        return CellValue::ofFloat(toDayNumber(value));
    }
}

CellValue fromBoolean(bool value, const FieldDef& field) {
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::LongText:
        return CellValue::ofText(cutToSize(booleanText(value), field));
    case FieldKind::DateTime:
        // Date-time columns refuse a boolean. Other non-text kinds get 1 or 0.
        fail(field, booleanText(value), u"日期时间"_s, dateDetail);
    default:
        return CellValue::ofInteger(value ? 1 : 0);
    }
}

// Gives a QVariant the same text form toText gives a stored cell: date-times through dateTimeText,
// booleans as True/False, doubles with 15 digits.
QString variantText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return formatDate(value.toDate());
    case QMetaType::Bool:
        return booleanText(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    default:
        return value.toString();
    }
}

} // namespace convert

// --- Field --------------------------------------------------------------------------------

namespace {

// Checks that the query is active and the column is in range before indexing, so a stale Field
// throws DbError instead of reading past fields.
const FieldDef& defOf(const Query::Impl& d, int column) {
    d.requireActive();
    d.requireColumn(column);
    return d.fields[size_t(column)];
}

} // namespace

QString Field::name() const {
    return defOf(*query_->d, column_).name;
}

FieldKind Field::kind() const {
    return defOf(*query_->d, column_).kind;
}

int Field::size() const {
    return defOf(*query_->d, column_).size;
}

bool Field::isNull() const {
    // currentValue does the active and column checks itself. In Edit or Insert it reads the
    // buffer, so a null just written shows as null.
    return query_->d->currentValue(column_).type == CellType::Null;
}

QString Field::asString() const {
    return convert::toText(query_->d->currentValue(column_), defOf(*query_->d, column_));
}

qint64 Field::asInteger() const {
    return convert::toInteger(query_->d->currentValue(column_), defOf(*query_->d, column_));
}

double Field::asFloat() const {
    return convert::toFloat(query_->d->currentValue(column_), defOf(*query_->d, column_));
}

QDateTime Field::asDateTime() const {
    return convert::toDateTime(query_->d->currentValue(column_), defOf(*query_->d, column_));
}

bool Field::asBoolean() const {
    return convert::toBoolean(query_->d->currentValue(column_), defOf(*query_->d, column_));
}

void Field::setAsString(const QString& value) {
    // The write goes to the edit buffer and marks the column written. It throws unless the query
    // is in Edit or Insert.
    query_->d->write(column_, convert::fromText(value, defOf(*query_->d, column_)));
}

void Field::setAsInteger(qint64 value) {
    query_->d->write(column_, convert::fromInteger(value, defOf(*query_->d, column_)));
}

void Field::setAsDateTime(const QDateTime& value) {
    query_->d->write(column_, convert::fromDateTime(value, defOf(*query_->d, column_)));
}

void Field::setAsBoolean(bool value) {
    query_->d->write(column_, convert::fromBoolean(value, defOf(*query_->d, column_)));
}

void Field::setNull() {
    // No conversion is needed, so the field definition is not consulted.
    query_->d->write(column_, CellValue::null());
}

} // namespace platform
