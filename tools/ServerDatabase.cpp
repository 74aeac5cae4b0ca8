/*
 * Works on a server database through the program's schema description, schema::quilletSchema(),
 * which gives the tables, the views and the version each one appeared in. createServerDatabase and
 * fillServerDatabase open the server, refuse a database that already holds data, build the schema
 * and run a caller's fill inside one transaction that is committed only at the end. copyRows and
 * compareRows read every table of the older of two schema versions, in oid order, with the same
 * column list. This lets a copy be checked row by row against its source. Every printed address
 * goes through shownAddress, so passwords stay out of messages.
 */
#include "ServerDatabase.h"

#include "ToolError.h"
#include "platform/data/DbError.h"
#include "schema/Schema.h"
#include "schema/SchemaCheck.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tools {

namespace {

// Doubles any embedded quote, so a"b becomes "a""b" and a role or table name cannot end the
// identifier early.
QString quotedName(const QString& name) {
    return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"';
}

} // namespace

QString shownAddress(const QString& url) {
    QString shown = url;
    // user:password@host and password=... stay out of what the tool prints.
    static const QRegularExpression userPassword(u"^([a-z]+://[^/?@:]*):[^/?@]*@"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parameter(u"([?&]password=)[^&]*"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    shown.replace(userPassword, u"\\1:***@"_s);
    shown.replace(parameter, u"\\1***"_s);
    return shown;
}

namespace {

// Names are matched without case. The result uses the schema's own spelling and order, and is
// empty when no schema table exists yet.
QStringList tablesHeld(const platform::Connection& connection) {
    const QStringList present = connection.objectNames(u"table"_s);
    QStringList held;
    for (const auto& table : schema::quilletSchema().tables)
        if (present.contains(table.name, Qt::CaseInsensitive))
            held << table.name;
    return held;
}

} // namespace

// string_agg yields null when no role qualifies, and toString of that splits to an empty list, so
// nothing is granted. Only objects whose since is above fromVersion are granted: with fromVersion
// 3, a table with since 4 is granted and one with since 3 is not.
void grantNewerObjects(platform::Connection& connection, int fromVersion) {
    // The desk roles are those that may write the lendings; they get the same rights on what
    // the upgrade added as makeDeskRole gives on a new database.
    const QStringList grantees =
        connection
            .nativeValue(u"select string_agg(distinct grantee, ',') from "
                         u"information_schema.role_table_grants where table_name = 'bill_lend' "
                         u"and privilege_type = 'INSERT' and grantee <> current_user"_s)
            .toString()
            .split(u',', Qt::SkipEmptyParts);
    const schema::Schema& schema = schema::quilletSchema();
    for (const QString& grantee : grantees) {
        const QString name = quotedName(grantee);
        for (const auto& table : schema.tables)
            if (table.since > fromVersion)
                connection.executeNative(
                    u"grant select, insert, update, delete on table %1 to %2"_s.arg(
                        quotedName(table.name), name));
        for (const auto& view : schema.views)
            if (view.since > fromVersion)
                connection.executeNative(
                    u"grant select on table %1 to %2"_s.arg(quotedName(view.name), name));
    }
}

namespace {

// Creates a login role with no administrative rights. It gets full row rights on every schema
// table and read rights on every view and on the version table.
void makeDeskRole(platform::Connection& connection, const QString& role) {
    const schema::Schema& schema = schema::quilletSchema();
    QStringList tables;
    for (const auto& table : schema.tables)
        tables << quotedName(table.name);
    QStringList views;
    for (const auto& view : schema.views)
        views << quotedName(view.name);
    const QString name = quotedName(role);
    // This is the schema that unqualified names resolve to. The usage grant needs it or the role
    // could not reach the tables at all.
    const QString inSchema = connection.nativeValue(u"select current_schema()"_s).toString();
    connection.executeNative(u"create role %1 login nosuperuser nocreatedb nocreaterole "
                             u"noreplication"_s.arg(name));
    connection.executeNative(u"grant usage on schema %1 to %2"_s.arg(quotedName(inSchema), name));
    connection.executeNative(u"grant select, insert, update, delete on table %1 to %2"_s.arg(
        tables.join(u", "_s), name));
    connection.executeNative(u"grant select on table %1 to %2"_s.arg(views.join(u", "_s), name));
    // The program reads the schema version at start to switch its newer functions on.
    connection.executeNative(
        u"grant select on table %1 to %2"_s.arg(quotedName(schema::schemaVersionTable()), name));
}

// Column order follows the spec, so a value's index in a query row equals its index in
// table.columns, which copyRows and compareRows rely on.
QString columnList(const schema::TableSpec& table) {
    QStringList names;
    for (const auto& column : table.columns)
        names << column.name;
    return names.join(u", "_s);
}

// Every row of a table in key order, through the program's own reading.
void readTable(platform::Query& query, const schema::TableSpec& table) {
    // Closing first lets one Query object be reused table after table.
    query.close();
    // Ordering by oid gives both connections the same row order, which compareRows needs to
    // compare by position.
    query.setSql(u"select %1 from %2 order by oid"_s.arg(columnList(table), table.name));
    query.open();
}

// A null equals only a null. If either side is a date-time, both are compared as date-times. If
// either side is a string, both are compared as text, so 5 and "5" are equal.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
}

// Strings are quoted, so a null and an empty string read differently in a mismatch message.
QString valueText(const QVariant& value) {
    if (value.isNull())
        return u"null"_s;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODateWithMs);
    return u'"' + value.toString() + u'"';
}

} // namespace

// On a server, repeatable read makes every later read see one state of the data. Pair it with
// endSnapshot, which rolls back.
void beginSnapshot(platform::Connection& connection) {
    connection.executeNative(connection.isServer()
                                 ? u"begin transaction isolation level repeatable read read only"_s
                                 : u"begin"_s);
}

void endSnapshot(platform::Connection& connection) {
    connection.executeNative(u"rollback"_s); // nothing was written
}

// The error names the address with its password masked.
void openServer(platform::Connection& connection, const QString& url) {
    connection.setConnectionString(url);
    try {
        connection.open();
    } catch (const platform::DbError& error) {
        throw ToolError(u"The server database %1 cannot be opened: %2"_s.arg(shownAddress(url),
                                                                             error.message()));
    }
}

// The checks run before the transaction, so refusing an occupied database writes nothing. Schema,
// fill and role all share the one transaction, and commit is reached only if each step returned.
void createServerDatabase(const QString& url, const QString& companyName, const QString& itemKind,
                          const QString& deskRole,
                          const std::function<void(platform::Connection&)>& fill) {
    platform::Connection connection;
    openServer(connection, url);
    if (const QStringList held = tablesHeld(connection); !held.isEmpty())
        throw ToolError(u"%1 already holds the tables %2; the database tool fills only an empty "
                        u"database."_s.arg(shownAddress(url), held.join(u", "_s)));
    platform::Transaction transaction(connection);
    schema::createSchema(connection, companyName, itemKind);
    // Here fill may be empty, unlike in fillServerDatabase, which calls it unconditionally.
    if (fill)
        fill(connection);
    if (!deskRole.isEmpty())
        makeDeskRole(connection, deskRole);
    transaction.commit();
}

void fillServerDatabase(const QString& url,
                        const std::function<void(platform::Connection&)>& fill) {
    platform::Connection connection;
    openServer(connection, url);
    platform::Transaction transaction(connection);
    const QStringList held = tablesHeld(connection);
    // With no schema tables at all, the schema is built with the default company name and item
    // kind.
    if (held.isEmpty()) {
        schema::createSchema(connection, schema::defaultCompanyName(), schema::defaultItemKind());
    } else {
        // Only the first problem found is reported.
        if (const auto problems = schema::checkSchema(connection); !problems.empty())
            throw ToolError(
                u"%1 holds some of the tables but not as the program needs them: %2"_s.arg(
                    shownAddress(url), problems.front()));
        const schema::Schema& schema = schema::quilletSchema();
        for (const auto& table : schema.tables) {
            const qint64 rows =
                connection.nativeValue(u"select count(*) from "_s + quotedName(table.name))
                    .toLongLong();
            // The settings table may hold its one row from createSchema and every other table must
            // be empty. One settings row passes, two throw, and one row in bill_lend throws.
            if (rows > (table.name == schema.settingsRow.table ? 1 : 0))
                throw ToolError(u"%1 already holds rows (%2 in %3); copy fills only an empty "
                                u"database."_s.arg(shownAddress(url))
                                    .arg(rows)
                                    .arg(table.name));
        }
    }
    fill(connection);
    transaction.commit();
}

// Returns the total rows inserted across all tables. The target's settings row is deleted first so
// that the copied row with the same oid can take its place.
qint64 copyRows(platform::Connection& source, platform::Connection& target) {
    const schema::Schema& schema = schema::quilletSchema();
    // The new database's own settings row gives way to the one copied.
    platform::Query clear(&target);
    clear.setSql(u"delete from %1 where oid = %2"_s.arg(schema.settingsRow.table)
                     .arg(schema.settingsRow.oid));
    clear.execSql();

    qint64 copied = 0;
    {
        platform::Query rows(&source);
        // A source of an older version lacks the newer tables; the copy has them, empty.
        const int sourceVersion = source.schemaVersion();
        for (const auto& table : schema.tables) {
            // For example, a version 3 source skips every table with since 4 or later, leaving
            // those tables empty in the target.
            if (table.since > sourceVersion)
                continue;
            readTable(rows, table);
            QStringList columns;
            for (const auto& column : table.columns)
                columns << column.name;
            platform::BulkInsert insert(target, table.name, columns);
            // Values are taken by index, matching the column order that readTable selected.
            const int count = rows.recordCount();
            for (int row = 0; row < count; ++row) {
                QVariantList values;
                values.reserve(columns.size());
                for (int column = 0; column < columns.size(); ++column)
                    values << rows.value(row, column);
                insert.add(values);
            }
            copied += count;
            rows.close();
        }
    }
    return copied;
}

// Returns a sentence about the first difference found, or an empty string when every shared table
// matches. Row counts are checked before any values.
QString compareRows(platform::Connection& a, platform::Connection& b) {
    platform::Query left(&a);
    platform::Query right(&b);
    // Only tables both sides have are compared: with versions 3 and 5, tables with since 4 or 5
    // are skipped.
    const int version = std::min(a.schemaVersion(), b.schemaVersion());
    for (const auto& table : schema::quilletSchema().tables) {
        if (table.since > version)
            continue;
        readTable(left, table);
        readTable(right, table);
        if (left.recordCount() != right.recordCount())
            return u"%1 has %2 rows in one and %3 in the other."_s.arg(table.name)
                .arg(left.recordCount())
                .arg(right.recordCount());
        for (int row = 0; row < left.recordCount(); ++row)
            for (int column = 0; column < int(table.columns.size()); ++column) {
                const QVariant x = left.value(row, column);
                const QVariant y = right.value(row, column);
                if (!sameValue(x, y))
                    return u"%1, oid %2, column %3: %4 in one, %5 in the other."_s.arg(
                        table.name, left.text(row, 0), table.columns[column].name, valueText(x),
                        valueText(y));
            }
    }
    return {};
}

} // namespace tools
