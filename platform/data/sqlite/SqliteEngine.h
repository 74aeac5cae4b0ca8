#pragma once

#include "platform/data/Engine.h"
#include "platform/data/sqlite/SqliteSupport.h"

#include <QElapsedTimer>
#include <map>

// The encrypted database file behind a connection (SQLCipher). Private to the data layer.
namespace platform::sqlite {

class SqliteEngine final : public Engine {
public:
    // Opens the file with the password; with create, makes a new one. Raises DbError.
    SqliteEngine(const QString& path, const QString& password, bool create, int timeoutSeconds);
    ~SqliteEngine() override;

    sqlite3* handle() const { return db_.get(); }
    int timeoutSeconds() const { return timeoutSeconds_; }

    bool isServer() const override { return false; }
    void setTimeoutSeconds(int seconds) override { timeoutSeconds_ = seconds; }
    QString render(const dialect::Statement& statement) override;
    void execute(const QString& sql) override;
    QVariant value(const QString& sql) override;
    void select(const QString& sql, std::vector<FieldDef>& fields, RowStore& rows,
                int expectedRows) override;
    int change(const QString& sql) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    bool isTable(const QString& source) override;
    qint64 insertRow(const QString& table, const QStringList& columns,
                     const std::vector<BoundValue>& values) override;
    int updateRow(const QString& table, const QStringList& columns,
                  const std::vector<BoundValue>& values, qint64 key) override;
    bool reread(const QString& source, const QStringList& columns, qint64 key, RowStore& rows,
                int row) override;
    QStringList objectNames(const QString& type) override;
    std::vector<ColumnInfo> columnsOf(const QString& tableOrView) override;
    QString integrityCheck() override;
    QStringList queryPlan(const QString& sql) override;
    int schemaVersion() override;
    void setSchemaVersion(int version) override;
    std::unique_ptr<BulkWriter> bulkInsert(const QString& table,
                                           const QStringList& columns) override;

    // For the lock waits: since when the current wait lasts.
    QElapsedTimer busySince;

private:
    // A prepared statement for sql, reset and with no bindings left from its last use.
    sqlite3_stmt* cachedStatement(const QString& sql);

    int timeoutSeconds_;
    DatabaseHandle db_;
    // Prepared statements of posts and re-reads, kept for reuse; declared after db_ so they
    // are finalized before the database closes.
    std::map<QString, StatementHandle> statementCache_;
};

} // namespace platform::sqlite
