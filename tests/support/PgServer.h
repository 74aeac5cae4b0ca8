#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A throw-away PostgreSQL 15 server for tests: initdb into a temporary folder, started on a
// Unix socket in that folder (no port is opened, so parallel test runs never meet), run as an
// unprivileged user when the tests run as root, stopped and removed at the end. Nothing is
// assumed to be running. Each test makes its own database with createDatabase().
namespace testsupport {

class PgServer {
public:
    PgServer();
    ~PgServer(); // stops the server (immediately) and removes its folder

    // initdb (once) and start; false with error() telling why. Waits until it takes
    // connections.
    bool start();
    void stop(); // a fast shutdown; nothing when it is not running
    void kill(); // SIGKILL to the server and every process of it, as a crash would
    bool running() const;
    QString error() const { return error_; }

    // The address of a database on the server, as Connection::setConnectionString takes it.
    // Connects as the superuser unless user is given.
    QString url(const QString& database, const QString& user = {}) const;
    // A new empty database (created from template0 in UTF8); raises nothing, returns its
    // address or an empty string on failure (see error()).
    QString createDatabase(const QString& name);
    // Runs SQL as the superuser on a database through psql; false on failure.
    bool psql(const QString& database, const QString& sql, QString* output = nullptr);

    QString socketFolder() const;
    QString superuser() const { return QStringLiteral("quillet_admin"); }
    static QString binFolder(); // /usr/lib/postgresql/15/bin
    int port() const { return 5432; }

private:
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr,
             int timeoutMs = 60000);
    qint64 postmasterPid() const;

    QTemporaryDir folder_;
    bool initialised_ = false;
    QString error_;
};

// The one server of a test program, started on first use and stopped at its end. Fails
// the calling test with the reason when it cannot start.
PgServer& sharedServer();

} // namespace testsupport
