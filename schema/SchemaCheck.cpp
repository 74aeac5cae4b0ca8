#include "SchemaCheck.h"

#include "Schema.h"
#include "platform/data/DbError.h"

using namespace Qt::StringLiterals;
using platform::FieldKind;

namespace schema {

namespace {

using Problems = std::vector<QString>;

QString kindText(FieldKind kind, int size) {
    switch (kind) {
    case FieldKind::AutoNumber:
        return u"an auto-numbered integer"_s;
    case FieldKind::Integer:
        return u"an integer"_s;
    case FieldKind::Float:
        return u"a floating-point number"_s;
    case FieldKind::Text:
        return size > 0 ? u"text of %1 characters"_s.arg(size) : u"text"_s;
    case FieldKind::LongText:
        return u"long text"_s;
    case FieldKind::DateTime:
        return u"a date-time"_s;
    case FieldKind::Boolean:
        return u"a boolean"_s;
    case FieldKind::Unknown:
        break;
    }
    return u"of no kind the program knows"_s;
}

bool isInteger(FieldKind kind) {
    return kind == FieldKind::AutoNumber || kind == FieldKind::Integer;
}

// The rule the lists apply to their declared columns, and more: an integer column must be some
// integer, a date column a date-time, a short text column short text of the program's width
// exactly. The record lists refuse a wider column (its texts would not fit the boxes that edit
// them), and a narrower one would cut what the program writes into it.
bool compatible(const ColumnSpec& expected, const platform::FieldDef& actual) {
    switch (expected.kind) {
    case FieldKind::AutoNumber:
    case FieldKind::Integer:
        return isInteger(actual.kind);
    case FieldKind::Text:
        return actual.kind == FieldKind::Text && actual.size == expected.size;
    case FieldKind::LongText:
        return actual.kind == FieldKind::Text || actual.kind == FieldKind::LongText;
    default:
        return actual.kind == expected.kind;
    }
}

// The default's SQL text without the parentheses or quotes it may be written in: (1), '1' -> 1.
QString plainDefault(QString sql) {
    sql = sql.trimmed();
    while (sql.size() >= 2 && ((sql.startsWith(u'(') && sql.endsWith(u')')) ||
                               (sql.startsWith(u'\'') && sql.endsWith(u'\''))))
        sql = sql.mid(1, sql.size() - 2).trimmed();
    return sql;
}

// Whether the lists' select works on the table or view and delivers each column with a
// compatible kind, as the layer reports it.
void checkColumnKinds(platform::Connection& connection, const QString& objectWord,
                      const QString& name, const std::vector<ColumnSpec>& expected,
                      Problems& problems) {
    platform::Query query(&connection);
    query.setSql(u"select top 1 * from "_s + name);
    try {
        query.open();
    } catch (const platform::DbError& error) {
        problems.push_back(
            u"The %1 %2 cannot be read: %3"_s.arg(objectWord, name, error.message()));
        return;
    }
    for (const auto& column : expected) {
        const int index = query.fieldIndex(column.name);
        if (index < 0) {
            problems.push_back(u"Column %1.%2 is missing."_s.arg(name, column.name));
            continue;
        }
        const platform::FieldDef actual = query.fieldDef(index);
        if (!compatible(column, actual))
            problems.push_back(u"Column %1.%2 is %3; the program needs %4."_s.arg(
                name, column.name, kindText(actual.kind, actual.size),
                kindText(column.kind, column.size)));
    }
}

const platform::ColumnInfo* findColumn(const std::vector<platform::ColumnInfo>& columns,
                                       const QString& name) {
    for (const auto& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// What only the table's declaration shows: the key, null acceptance and defaults.
void checkDeclarations(const platform::Connection& connection, const TableSpec& table,
                       Problems& problems) {
    const auto declared = connection.columnsOf(table.name);
    for (const auto& column : table.columns) {
        const platform::ColumnInfo* info = findColumn(declared, column.name);
        if (!info)
            continue; // reported as missing with the kinds
        const QString where = table.name + u'.' + column.name;
        if (column.kind == FieldKind::AutoNumber && !info->primaryKey)
            problems.push_back(u"Column %1 is not the table's auto-numbered key."_s.arg(where));
        // New rows, returns and empty date boxes leave columns null.
        if (column.kind != FieldKind::AutoNumber && info->notNull)
            problems.push_back(
                u"Column %1 refuses null, which the program stores in it."_s.arg(where));
        if (!column.defaultRelied)
            continue;
        const QString actual = plainDefault(info->defaultValue);
        if (actual == column.defaultValue)
            continue;
        if (column.defaultValue.isEmpty())
            problems.push_back(
                u"Column %1 has the default %2; it must have none, so that a new row leaves it null."_s
                    .arg(where, info->defaultValue));
        else if (actual.isEmpty())
            problems.push_back(u"Column %1 has no default; it needs the default %2."_s.arg(
                where, column.defaultValue));
        else
            problems.push_back(u"Column %1 has the default %2; it needs the default %3."_s.arg(
                where, info->defaultValue, column.defaultValue));
    }
}

void checkSettingsRow(platform::Connection& connection, const SettingsRowSpec& row,
                      Problems& problems) {
    platform::Query query(&connection);
    query.setSql(u"select * from %1 where oid = %2"_s.arg(row.table).arg(row.oid));
    try {
        query.open();
    } catch (const platform::DbError&) {
        return; // the table itself is reported
    }
    if (query.recordCount() == 0)
        problems.push_back(
            u"The settings row (oid %1) is missing from table %2."_s.arg(row.oid).arg(row.table));
}

} // namespace

std::vector<QString> checkSchema(platform::Connection& connection) {
    const int version = connection.schemaVersion();
    if (version < OriginalVersion || version > CurrentVersion)
        return {u"The file records schema version %1; this program knows versions %2 to %3."_s
                    .arg(version)
                    .arg(OriginalVersion)
                    .arg(CurrentVersion)};
    const Schema s = schemaAt(version);
    Problems problems;

    const QStringList tables = connection.objectNames(u"table"_s);
    bool settingsTablePresent = false;
    for (const auto& table : s.tables) {
        if (!tables.contains(table.name, Qt::CaseInsensitive)) {
            problems.push_back(u"Table %1 is missing."_s.arg(table.name));
            continue;
        }
        if (table.name.compare(s.settingsRow.table, Qt::CaseInsensitive) == 0)
            settingsTablePresent = true;
        checkColumnKinds(connection, u"table"_s, table.name, table.columns, problems);
        checkDeclarations(connection, table, problems);
    }

    const QStringList views = connection.objectNames(u"view"_s);
    for (const auto& view : s.views) {
        if (!views.contains(view.name, Qt::CaseInsensitive))
            problems.push_back(u"View %1 is missing."_s.arg(view.name));
        else
            checkColumnKinds(connection, u"view"_s, view.name, s.columnsOf(view), problems);
    }

    if (settingsTablePresent)
        checkSettingsRow(connection, s.settingsRow, problems);
    return problems;
}

} // namespace schema
