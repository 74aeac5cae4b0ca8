#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Column kinds as the layer sees them, from the declared type in the schema:
// INTEGER -> Integer (the key oid -> AutoNumber), VARCHAR(n) -> Text with size n,
// LONGTEXT/TEXT -> LongText, DATETIME -> DateTime, BOOLEAN -> Boolean, REAL/FLOAT -> Float.
enum class FieldKind { Unknown, AutoNumber, Integer, Float, Text, LongText, DateTime, Boolean };

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Unknown;
    int size = 0; // characters, for Text
};

QString fieldKindName(FieldKind kind);

// The kind a column gets from its declared type (see above); an unknown type gives Unknown.
FieldDef fieldDefFromDeclaredType(const QString& name, const QString& declaredType);

// The old provider's connection string for a database file and its password.
QString connectionStringFor(const QString& filePath, const QString& password);

class Query;

// A column as the engine declares it; for the schema check and the database tool.
struct ColumnInfo {
    QString name;
    QString declaredType; // as written in the schema, e.g. "VARCHAR(255)", "DATETIME"
    bool notNull = false;
    QString defaultValue; // the default's SQL text, empty when none
    bool primaryKey = false;
};

// The one connection to the database: the encrypted file, or a PostgreSQL server. The file's
// connection string is the old provider's:
// "Provider=...;Password="";Data Source=PATH;...;Jet OLEDB:Database Password=PW";
// a libpq address beginning with postgresql:// or postgres:// selects the server instead.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(const QString& text);
    QString connectionString() const;
    // True when the connection string names a server (postgresql:// or postgres://).
    bool isServer() const;
    // Read out of the connection string. For a server: the address without its password, and
    // no database password (libpq takes it from the address or its password file).
    QString dataSource() const;
    QString databasePassword() const;

    // Busy timeout: a statement waits this long for another program's lock, then fails.
    void setTimeoutSeconds(int seconds);
    int timeoutSeconds() const;

    // Opens the existing file with the password; raises DbError on any failure
    // (missing file, wrong password, not a database, a directory, ...).
    void open();
    // Creates a new encrypted file (refuses an existing one) and opens it; on a server opens the
    // database and refuses one that already holds tables. For the database tool.
    void create();
    void close(); // nothing on a closed connection
    bool isOpen() const;

    // Runs engine-native SQL without rows (schema creation, pragmas); for platform and tools.
    void executeNative(const QString& sql);
    // Engine-native SQL: the first column of its first row, null when there is none.
    // For checks and tools that need the engine's own view (typeof, counts).
    QVariant nativeValue(const QString& sql) const;

    // One unit of writes. On the file, beginImmediate takes the write lock at once (waiting up
    // to the timeout for another program), so the checks made inside it hold until commit. On a
    // server, desks write side by side; checks that must hold lock their rows with lockRow.
    void beginImmediate();
    void commit();
    void rollback(); // nothing when no transaction is open
    bool inTransaction() const;
    // Inside a transaction: holds the row of table with this key against other connections'
    // writes and locks until the commit. On the file the immediate transaction holds every row
    // already; on a server the row itself is locked, so a second desk's save of the same row
    // waits here and then reads what the first one committed.
    void lockRow(const QString& table, qint64 key);

    // Introspection for the schema check and the database tool.
    QStringList objectNames(const QString& type) const; // "table", "view" or "index"
    std::vector<ColumnInfo> columnsOf(const QString& tableOrView) const; // empty when none
    QString integrityCheck() const; // "ok" or the engine's findings
    // How the engine would run engine-native SQL, one line per step ("SCAN TABLE t", "SEARCH
    // TABLE t USING INDEX i (c=?)"); for checks that a statement finds its rows by an index.
    QStringList queryPlan(const QString& sql) const;

    // The version of the schema the database holds (the file: its user_version; the server:
    // the one row of quillet_meta, 0 when there is none). Setting it inside a
    // transaction makes it part of that transaction.
    int schemaVersion() const;
    void setSchemaVersion(int version);

    struct Impl;
    Impl* impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

// Many rows into one table through one prepared insert, for the database tool's demo data.
// Values: null, qint64/int, double, QString, QDate/QDateTime (dates as the engine stores
// them). On the server, inserting explicit oids moves the key sequence past them.
class BulkInsert {
public:
    BulkInsert(Connection& connection, const QString& table, const QStringList& columns);
    ~BulkInsert();
    void add(const QVariantList& values);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    void commit();

private:
    Connection& connection_;
    bool done_ = false;
};

// A column of the current row of an open query, found by name without regard to case.
class Field {
public:
    Field(Query* query, int column) : query_(query), column_(column) {}

    QString name() const;
    FieldKind kind() const;
    int size() const;
    bool isNull() const;

    // Null reads as empty text, 0, false, the zero date-time.
    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;

    // Writes need the query in edit or insert state. Empty text into a text column stores a
    // zero-length text, into a date-time column null; text longer than the column is cut.
    void setAsString(const QString& value);
    void setAsInteger(qint64 value);
    void setAsDateTime(const QDateTime& value); // an invalid date-time stores null
    void setAsBoolean(bool value);
    void setNull();

private:
    Query* query_;
    int column_;
};

// A statement on the connection. A select reads all its rows when it opens, so the record
// count is known at once; edit, append and post write the row back with bound parameters.
class Query {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Query(Connection* connection = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setConnection(Connection* connection);
    Connection* connection() const;

    void setSql(const QString& text); // the dialect's text (closes nothing by itself)
    QString sql() const;

    // When set, open() fails unless the result has each column with a compatible kind.
    void setDeclaredFields(std::vector<FieldDef> fields);

    void open();   // a select; raises DbError when the statement is refused
    int execSql(); // a statement without rows; returns the rows changed
    void close();
    bool active() const;
    State state() const;

    // Runs after every successful open.
    void setAfterOpen(std::function<void()> handler);

    int recordCount() const;
    bool eof() const; // past the last row, or no rows
    bool bof() const;
    void first();
    void next();
    void prior();
    void last();
    int recNo() const; // 0-based current row, -1 when there is none
    void setRecNo(int row);

    // Moving (first, next, prior, last, setRecNo, locate) while a row is being edited posts
    // it first, as the old data sets did.

    // Moves to the first row whose column equals value (compared as the column's text, or as
    // numbers for number columns); false, and no move, when there is none.
    bool locate(const QString& fieldName, const QVariant& value);

    void edit(); // on an empty result starts a new row, as append does
    void append();
    void post(); // a posted new row gets its oid
    void cancel();

    int fieldCount() const;
    FieldDef fieldDef(int column) const;
    int fieldIndex(const QString& name) const; // -1 when there is none; case-insensitive
    Field fieldByName(const QString& name);    // raises DbError when there is none
    Field field(int column) { return Field(this, column); }

    // Direct access to the rows read, for views over the whole result (grid models).
    bool isNull(int row, int column) const;
    QString text(int row, int column) const;   // as Field::asString
    QVariant value(int row, int column) const; // qint64, double, QString, QDateTime, bool or null
    int compare(int column, int rowA, int rowB) const; // nulls first, then by value

    struct Impl;

private:
    friend class Field;
    std::unique_ptr<Impl> d;
};

// The number of rows a select in the dialect gives, counted by the engine without reading them;
// refuses what Query::open refuses.
int countRows(Connection& connection, const QString& select);

} // namespace platform
