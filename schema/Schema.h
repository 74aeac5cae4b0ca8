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

// Schema versions, recorded in the file. 0 is the file as the first program made it (it records
// no version); every later version adds what its upgrade step makes. Each table, view and index
// carries the version that added it.
constexpr int OriginalVersion = 0;
constexpr int RenewalsVersion = 1; // renewals (bill_renew) and the due-soon view
constexpr int CurrentVersion = RenewalsVersion;

struct TableSpec {
    QString name;
    std::vector<ColumnSpec> columns;
    int since = OriginalVersion;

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
    QString from;  // the from clause, naming each table by its own name
    QString where; // the rows' condition; empty for every row
    int since = OriginalVersion;
};

struct IndexSpec {
    QString name;
    QString table;
    QStringList columns;
    int since = OriginalVersion;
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

// The current schema, every version's additions included.
const Schema& quilletSchema();
// What a file of the given version holds: the objects added up to and including it.
Schema schemaAt(int version);

// One upgrade step: from version `to` - 1 to `to`.
struct UpgradeStep {
    int to = 0;
    QString what; // for the tool's report
};
// Every step, in order, from the original version to the current one.
std::vector<UpgradeStep> upgradeSteps();

// The default settings of a new file, the same the program starts with.
QString defaultCompanyName(); // 公司名称
QString defaultItemKind();    // 图书

// The engine's text for a column's type: "INTEGER", "VARCHAR(255)", "LONGTEXT", "DATETIME".
QString declaredType(const ColumnSpec& column);
QString createTableSql(const TableSpec& table);
QString createViewSql(const ViewSpec& view);
QString createIndexSql(const IndexSpec& index);

// Creates every table, view and index and the settings row on an empty database and records the
// current version. Opens no transaction of its own: callers that want one unit wrap the call in
// theirs.
void createSchema(platform::Connection& connection, const QString& companyName,
                  const QString& itemKind);
// Creates the objects of the current schema up to `version` only, and records that version:
// a file as an older tool made it, for the upgrade's tests.
void createSchemaAt(platform::Connection& connection, int version, const QString& companyName,
                    const QString& itemKind);

// Runs the steps from the file's version up to target, each once, recording each version as
// it goes; nothing when the file is already there. Opens no transaction: the caller runs it in
// one, so that either every step is stored or none. Raises DbError for a target outside the
// known versions or below the file's version.
void upgradeSchema(platform::Connection& connection, int target = CurrentVersion);

// The names of the functions that need a newer schema, for the program's switches.
inline bool hasRenewals(int version) {
    return version >= RenewalsVersion;
}

} // namespace schema
