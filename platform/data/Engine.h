#pragma once

#include "platform/data/Database.h"
#include "platform/data/RowStore.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

namespace platform::dialect {
struct Statement;
}

// What a connection asks of the engine behind it: the encrypted file (sqlite/) or a
// PostgreSQL server (postgres/). Everything above works on the rows these calls fill, so the
// forms never know which one they talk to. Private to the data layer.
namespace platform {

// Many rows into one table; values as BulkInsert takes them.
class BulkWriter {
public:
    virtual ~BulkWriter() = default;
    virtual void add(const QVariantList& values) = 0;
};

// A value for a write, with the kind of the column it goes to.
struct BoundValue {
    const CellValue* value;
    FieldKind kind;
};

class Engine {
public:
    virtual ~Engine() = default;

    virtual bool isServer() const = 0;
    virtual void setTimeoutSeconds(int seconds) = 0;

    // The dialect's statement in this engine's SQL.
    virtual QString render(const dialect::Statement& statement) = 0;

    // Native SQL without rows; may hold several statements.
    virtual void execute(const QString& sql) = 0;
    // Native SQL: the first column of the first row, null when none.
    virtual QVariant value(const QString& sql) = 0;
    // Runs a select in the engine's SQL; the columns with the kinds their declared types give
    // (Unknown for expressions), the rows into the store.
    virtual void select(const QString& sql, std::vector<FieldDef>& fields, RowStore& rows,
                        int expectedRows) = 0;
    // A statement without rows in the engine's SQL; the rows it changed.
    virtual int change(const QString& sql) = 0;

    // The file takes its write lock at once; a server takes nothing until rows are locked.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0; // nothing when no transaction is open
    virtual bool inTransaction() const = 0;

    // Writing one row of a table: the new row's oid / the rows changed.
    virtual bool isTable(const QString& source) = 0;
    virtual qint64 insertRow(const QString& table, const QStringList& columns,
                             const std::vector<BoundValue>& values) = 0;
    virtual int updateRow(const QString& table, const QStringList& columns,
                          const std::vector<BoundValue>& values, qint64 key) = 0;
    // Reads the row with this key again into row `row` of the store; false when it is gone.
    virtual bool reread(const QString& source, const QStringList& columns, qint64 key,
                        RowStore& rows, int row) = 0;

    virtual QStringList objectNames(const QString& type) = 0;
    virtual std::vector<ColumnInfo> columnsOf(const QString& tableOrView) = 0;
    virtual QString integrityCheck() = 0;
    virtual QStringList queryPlan(const QString& sql) = 0;

    virtual int schemaVersion() = 0;
    virtual void setSchemaVersion(int version) = 0;

    virtual std::unique_ptr<BulkWriter> bulkInsert(const QString& table,
                                                   const QStringList& columns) = 0;

    // The kind of a column of a table or view as its declared type gives it, Unknown for no
    // such column. Read once per source through columnsOf and kept, for rendering.
    FieldKind columnKind(const QString& source, const QString& column);

protected:
    void forgetColumnKinds() { kinds_.clear(); } // native SQL may change the schema

private:
    std::map<QString, std::map<QString, FieldKind>> kinds_;
};

// A name in double quotes, for table and column names in both engines' SQL.
inline QString quotedName(const QString& name) {
    return QChar(u'"') + QString(name).replace(u'"', QStringLiteral("\"\"")) + QChar(u'"');
}

// True for a connection text that names a server: postgresql:// or postgres://.
bool isServerAddress(const QString& connectionText);

} // namespace platform
