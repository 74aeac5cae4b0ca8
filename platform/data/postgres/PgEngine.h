#pragma once

#include "platform/data/Engine.h"

#include <map>

struct pg_conn;
struct pg_result;

// A PostgreSQL server behind a connection, through libpq. Dates are timestamps on the server
// and day numbers in the rows, as on the file, so nothing above sees the difference.
// Private to the data layer.
namespace platform::postgres {

// The address as it may be shown: without the password, in the userinfo or as a parameter.
QString displayAddress(const QString& address);

class PgEngine final : public Engine {
public:
    // Connects within the timeout; raises DbError with the server's reason on any failure.
    PgEngine(const QString& address, int timeoutSeconds);
    ~PgEngine() override;

    bool isServer() const override { return true; }
    void setTimeoutSeconds(int seconds) override;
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

    // A command with text parameters (null pointers for nulls). Raises DbError on failure;
    // a select's rows stay in the result the caller owns.
    struct Result;
    Result run(const QString& sql, const std::vector<QByteArray>& parameters = {},
               const std::vector<bool>& nulls = {}, bool retryWhenLost = false);

    // Inside a transaction, rows of a bulk insert wait here and go to the server many to one
    // statement: before any other statement, at the commit, or when enough have gathered.
    // head: "insert into t (a, b) values "; one text (or null) per column of the row.
    void queueInsert(const QString& head, std::vector<QByteArray>&& row, std::vector<bool>&& nulls);

private:
    void sendQueuedInserts();
    void connect();
    void configureSession(); // after every (re)connect
    void reconnectIfLost();

    QString address_;
    int timeoutSeconds_;
    pg_conn* conn_ = nullptr;

    struct QueuedInserts {
        QString head;
        int columns = 0;
        int rows = 0;
        std::vector<QByteArray> parameters;
        std::vector<bool> nulls;
    };
    QueuedInserts queued_;
    QString failedInsert_; // why queued rows were refused, for the commit to report
};

struct PgEngine::Result {
    pg_result* result = nullptr;
    Result() = default;
    explicit Result(pg_result* r) : result(r) {}
    Result(Result&& other) noexcept : result(other.result) { other.result = nullptr; }
    Result& operator=(Result&& other) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result();
};

} // namespace platform::postgres
