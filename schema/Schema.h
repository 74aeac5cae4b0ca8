#pragma once

#include "platform/data/Database.h"

#include <QString>
#include <QStringList>
#include <vector>

// The one description of what the database file holds: its tables, views, indexes and the
// settings row. The database tool creates files from it and the schema check compares files
// against it, so the two can never disagree.
namespace schema {

// A column of a table. The declared type in the file follows from kind and size.
struct ColumnSpec {
    QString name;
    platform::FieldKind kind = platform::FieldKind::Unknown;
    int size = 0;         // characters, for short text
    QString defaultValue; // the default's SQL text; empty for none
    // The program relies on this default, or on there being none, so the check compares it.
    bool defaultRelied = false;
};

struct TableSpec {
    QString name;
    std::vector<ColumnSpec> columns;

    const ColumnSpec* column(const QString& columnName) const; // nullptr when none
};

// A view column: a plain reference to a table column, under the same name, so the engine
// reports the table column's declared type for it and the lists see the same kinds.
struct ViewColumnSpec {
    QString table;
    QString column;
};

struct ViewSpec {
    QString name;
    std::vector<ViewColumnSpec> columns;
    QString from;        // the from clause, naming each table by its own name
    QString where;       // the rows' condition on the file; empty for every row
    QString serverWhere; // the same condition in the server's SQL
};

struct IndexSpec {
    QString name;
    QString table;
    QStringList columns;
};

// The settings are one row of `param` with this key, which the program reads and updates.
struct SettingsRowSpec {
    QString table;
    qint64 oid = 0;
};

struct Schema {
    std::vector<TableSpec> tables;
    std::vector<ViewSpec> views;
    std::vector<IndexSpec> indexes;
    SettingsRowSpec settingsRow;

    const TableSpec* table(const QString& name) const; // nullptr when none
    const ViewSpec* view(const QString& name) const;   // nullptr when none
    // The columns a view delivers, as described by their tables.
    std::vector<ColumnSpec> columnsOf(const ViewSpec& view) const;
};

const Schema& quilletSchema();

// The default settings of a new file, the same the program starts with.
QString defaultCompanyName(); // 公司名称
QString defaultItemKind();    // 图书

// Which engine the SQL is for: the encrypted file or a PostgreSQL server.
enum class Engine { File, Server };

// The engine's text for a column's type. The file: "INTEGER", "VARCHAR(255)", "LONGTEXT",
// "DATETIME"; the server its natural types: "integer", "varchar(255)", "text", "timestamp".
QString declaredType(const ColumnSpec& column, Engine engine = Engine::File);
QString createTableSql(const TableSpec& table, Engine engine = Engine::File);
QString createViewSql(const ViewSpec& view, Engine engine = Engine::File);
QString createIndexSql(const IndexSpec& index);

// On the server, the version of the schema lives in this one-row table (on the file in its
// user_version).
QString schemaVersionTable(); // quillet_meta

// Creates every table, view and index and the settings row on an empty database, in the
// connection's engine's own types. Opens no transaction of its own: callers that want one
// unit wrap the call in theirs.
void createSchema(platform::Connection& connection, const QString& companyName,
                  const QString& itemKind);

} // namespace schema
