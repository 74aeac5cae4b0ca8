/*
 * Runs a private PostgreSQL 15 server by driving its own programs (initdb, pg_ctl and psql) as
 * child processes through run(), which drops to the nobody user when the tests run as root. All of
 * its state lives in the temporary folder: the data directory, the server log and the Unix socket.
 * running() and kill() find the server only through the pid in the data directory's
 * postmaster.pid. url(), psql() and createDatabase() reach a server only after start() has
 * succeeded. sharedServer() keeps one instance per process and retries start() on each call until
 * it succeeds once.
 */
#include "support/PgServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

// The server refuses to run as root: as root, every server program runs as nobody.
bool asRoot() {
    return ::geteuid() == 0;
}

// The user and group id that server programs run as when the tests run as root.
constexpr uid_t NobodyId = 65534;

} // namespace

QString PgServer::binFolder() {
    return u"/usr/lib/postgresql/15/bin"_s;
}

PgServer::PgServer() : folder_(QDir::tempPath() + u"/quillet-pg-XXXXXX"_s) {
    // When running as nobody, the server must be able to write its data folder and socket here.
    // The result of chown is not checked.
    if (asRoot() && folder_.isValid())
        (void)::chown(QFile::encodeName(folder_.path()).constData(), NobodyId, NobodyId);
}

PgServer::~PgServer() {
    // An immediate stop is enough because the data is discarded. kill() is the last resort when
    // pg_ctl leaves the server alive. The folder goes afterwards, when folder_ is destroyed after
    // this body.
    if (running()) {
        run(binFolder() + u"/pg_ctl"_s,
            {u"-D"_s, folder_.path() + u"/data"_s, u"-m"_s, u"immediate"_s, u"-w"_s, u"stop"_s});
        if (running())
            kill();
    }
}

QString PgServer::socketFolder() const {
    return folder_.path();
}

bool PgServer::run(const QString& program, const QStringList& arguments, QString* output,
                   int timeoutMs) {
    QProcess process;
    // Standard output and standard error arrive as one text, so error_ shows whatever the program
    // printed on either stream.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (asRoot()) {
        // setpriv switches to nobody's user and group and drops the supplementary groups before it
        // runs the program, because PostgreSQL's programs refuse to run as root.
        process.setProgram(u"setpriv"_s);
        process.setArguments(QStringList{u"--reuid=%1"_s.arg(NobodyId),
                                         u"--regid=%1"_s.arg(NobodyId), u"--clear-groups"_s,
                                         program} +
                             arguments);
    } else {
        process.setProgram(program);
        process.setArguments(arguments);
    }
    process.setWorkingDirectory(folder_.path());
    process.start();
    if (!process.waitForStarted(10000)) {
        error_ = program + u": "_s + process.errorString();
        return false;
    }
    // Nothing is fed on standard input, and closing it gives the program end-of-input instead of
    // leaving it waiting.
    process.closeWriteChannel();
    // A program still running after timeoutMs is killed and then reaped, so no child process is
    // left behind.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        error_ = program + u" did not finish"_s;
        return false;
    }
    const QString text = QString::fromUtf8(process.readAll());
    if (output)
        *output = text;
    // A crash fails just as a non-zero exit does. The output has already been handed back in
    // either case.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error_ = u"%1 %2 failed: %3"_s.arg(program, arguments.join(u' '), text);
        return false;
    }
    return true;
}

bool PgServer::start() {
    if (!folder_.isValid()) {
        error_ = u"no temporary folder: "_s + folder_.errorString();
        return false;
    }
    if (!QFileInfo::exists(binFolder() + u"/initdb"_s)) {
        error_ = u"PostgreSQL 15 is not installed (%1/initdb); scripts/install-deps.sh "
                 "installs it"_s.arg(binFolder());
        return false;
    }
    const QString data = folder_.path() + u"/data"_s;
    // initdb runs only until it first succeeds. After stop(), the same data folder is started
    // again and keeps its databases.
    if (!initialised_) {
        // -A trust lets local connections in without a password, as the superuser() role that
        // initdb creates.
        if (!run(binFolder() + u"/initdb"_s,
                 {u"-D"_s, data, u"-U"_s, superuser(), u"-A"_s, u"trust"_s, u"-E"_s, u"UTF8"_s,
                  u"--locale=C.UTF-8"_s, u"--no-sync"_s, u"--no-instructions"_s}))
            return false;
        initialised_ = true;
    }
    // Calling start() on a server that is already up leaves it as it is and reports success.
    if (running())
        return true;
    // A Unix socket in the folder only. Nothing waits for the disk (the data is thrown away),
    // but every commit is in the log before it is reported, so a server killed and started
    // again still holds every commit it reported, as a real one does.
    const QString options =
        u"-k %1 -p %2 -c listen_addresses='' -c fsync=off -c full_page_writes=off"_s
            .arg(folder_.path())
            .arg(port());
    // -w with -t 60 makes pg_ctl return only once the server takes connections, or fail after 60
    // seconds.
    return run(binFolder() + u"/pg_ctl"_s,
               {u"-D"_s, data, u"-o"_s, options, u"-l"_s, folder_.path() + u"/server.log"_s,
                u"-w"_s, u"-t"_s, u"60"_s, u"start"_s});
}

void PgServer::stop() {
    if (!running())
        return;
    run(binFolder() + u"/pg_ctl"_s,
        {u"-D"_s, folder_.path() + u"/data"_s, u"-m"_s, u"fast"_s, u"-w"_s, u"stop"_s});
}

qint64 PgServer::postmasterPid() const {
    QFile file(folder_.path() + u"/data/postmaster.pid"_s);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The first line of postmaster.pid is the server's process id. A missing or unreadable file
    // gives 0, which reads as not running.
    return QString::fromLatin1(file.readLine()).trimmed().toLongLong();
}

bool PgServer::running() const {
    const qint64 pid = postmasterPid();
    // Signal 0 only checks that the process exists. A pid file left behind by a killed server
    // therefore reads as not running.
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

void PgServer::kill() {
    const qint64 pid = postmasterPid();
    if (pid <= 0)
        return;
    // The server's children first found by their parent, then the server itself.
    QList<pid_t> children;
    // Each numeric entry under /proc is a process. Its stat line is scanned for a parent id equal
    // to the server's.
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t child = pid_t(entry.toLongLong(&number));
        if (!number)
            continue;
        QFile stat(u"/proc/%1/stat"_s.arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The command name in parentheses may itself contain spaces or parentheses, so fields are
        // counted from the last ')'. After it come the state and then the parent id, which is
        // fields[1]. For example, '123 (postgres) S 100 ...' gives the fields 'S' and '100'.
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == pid)
            children.append(child);
    }
    ::kill(pid_t(pid), SIGKILL);
    for (const pid_t child : children)
        ::kill(child, SIGKILL);
    // Waits at most 500 rounds of 10 ms, about five seconds, until the server and every listed
    // child are gone.
    for (int i = 0; i < 500; ++i) {
        bool alive = ::kill(pid_t(pid), 0) == 0;
        for (const pid_t child : children)
            alive = alive || ::kill(child, 0) == 0;
        if (!alive)
            break;
        QThread::msleep(10);
    }
}

QString PgServer::url(const QString& database, const QString& user) const {
    // A socket folder goes in the host parameter; libpq takes a path there.
    return u"postgresql://%1@/%2?host=%3&port=%4"_s.arg(
        user.isEmpty() ? superuser() : user, database,
        QString::fromLatin1(QUrl::toPercentEncoding(folder_.path())), QString::number(port()));
}

bool PgServer::psql(const QString& database, const QString& sql, QString* output) {
    // -X skips any psqlrc, and ON_ERROR_STOP makes a failing statement end psql with a non-zero
    // exit, which run() reports. -At prints bare, unaligned values without headers, so output
    // holds only the result.
    return run(binFolder() + u"/psql"_s,
               {u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-At"_s, u"-h"_s, folder_.path(),
                u"-p"_s, QString::number(port()), u"-U"_s, superuser(), u"-d"_s, database, u"-c"_s,
                sql},
               output);
}

QString PgServer::createDatabase(const QString& name) {
    // The statement runs while connected to the postgres database. template0 is the template that
    // allows choosing an encoding, and the quoted name keeps its case.
    if (!psql(u"postgres"_s,
              u"create database \"%1\" template template0 encoding 'UTF8'"_s.arg(name)))
        return {};
    return url(name);
}

PgServer& sharedServer() {
    // These are function-local statics: one server per test program, destroyed at exit, which
    // stops it. A failed start is tried again on the next call, so callers check running() and
    // error().
    static PgServer server;
    static bool started = false;
    if (!started)
        started = server.start();
    return server;
}

} // namespace testsupport
