// Several desks on one PostgreSQL server (a throw-away one the test starts itself), each desk a
// copy of the program (lend_helper): two desks lending the same item at the same moment, two
// desks working at once for a while, and the server killed with SIGKILL in the middle of a
// desk's saves and started again.

#include "BookFixture.h"
#include "HelperRuns.h"
#include "lending/LendingRules.h"
#include "support/PgServer.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace catalogue;

namespace {

// A new database on the test's server; the server's commits are made durable here, as on a
// real server, so a crash keeps every commit a desk was told of.
QString newDatabase(const QString& name) {
    testsupport::PgServer& server = testsupport::sharedServer();
    if (!server.running()) {
        QTest::qFail(qPrintable(u"no server: "_s + server.error()), __FILE__, __LINE__);
        return {};
    }
    const QString url = server.createDatabase(name);
    if (url.isEmpty() ||
        !server.psql(u"postgres"_s,
                     u"alter database \"%1\" set synchronous_commit = on"_s.arg(name))) {
        QTest::qFail(qPrintable(server.error()), __FILE__, __LINE__);
        return {};
    }
    return url;
}

struct Lend {
    int exitCode = -1;
    QString output;
};

// Two desks press "保存" on the lend-out of the same item at the same moment.
std::pair<Lend, Lend> lendTogether(const QString& url, qint64 item) {
    const qint64 goAt = QDateTime::currentMSecsSinceEpoch() + 4000;
    QProcess a, b;
    for (auto [process, borrower] : {std::pair{&a, u"张三"_s}, std::pair{&b, u"李四"_s}}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"QUILLET_HELPER_GO_AT"_s, QString::number(goAt));
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(LEND_HELPER),
                       {u"lend"_s, url, QString::number(item), borrower});
    }
    std::pair<Lend, Lend> result;
    for (auto [process, lend] : {std::pair{&a, &result.first}, std::pair{&b, &result.second}}) {
        process->waitForFinished(120000);
        lend->exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        lend->output = QString::fromUtf8(process->readAllStandardOutput());
    }
    return result;
}

QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    lines.removeLast();
    return lines;
}

// Waits until the copy has reported `saves` completed saves in its log. What it also writes to
// standard output is read and dropped meanwhile, so a full pipe never holds it up.
bool waitForSaves(QProcess* desk, const QString& log, qsizetype saves, int timeoutMs) {
    for (QDeadlineTimer deadline(timeoutMs); !deadline.hasExpired();) {
        desk->waitForReadyRead(50);
        desk->readAllStandardOutput();
        if (linesOf(log).filter(QRegularExpression(u"^saved "_s)).size() >= saves)
            return true;
    }
    return false;
}

} // namespace

class TestServerDesks : public QObject {
    Q_OBJECT
private slots:
    void sameItemAtTheSameMoment();
    void twoDesksWorkingAtOnce();
    void serverKilledInTheMiddleOfSaves();
};

void TestServerDesks::sameItemAtTheSameMoment() {
    const QString url = newDatabase(u"same_item"_s);
    QVERIFY(!url.isEmpty());
    Library lib(u"图书"_s, url);
    const int rounds = 6;
    for (int round = 1; round <= rounds; ++round) {
        const QString name = u"同时借出%1"_s.arg(round);
        const qint64 item = lib.data.addItem(u"S%1"_s.arg(round), name, 7);
        const auto [a, b] = lendTogether(url, item);
        const QString context = u"round %1:\n%2\n%3"_s.arg(round).arg(a.output, b.output);
        // Exactly one desk lent it; the other was told, by the button's own refusal, that the
        // item is lent already, and saw nothing else.
        QVERIFY2((a.exitCode == 0) != (b.exitCode == 0), qPrintable(context));
        const Lend& loser = a.exitCode == 0 ? b : a;
        QVERIFY2(loser.exitCode == 1, qPrintable(context));
        QCOMPARE(loser.output,
                 u"information "_s + lending::alreadyLentMessage(name) + u"\nresult 0\n"_s);
        const QString winner = a.exitCode == 0 ? u"张三"_s : u"李四"_s;
        QCOMPARE(lib.data.count(u"bill_lend where backdt is null and bookid = %1"_s.arg(item)), 1);
        QCOMPARE(lib.data.cell(u"base_book"_s, item, u"usr"_s), winner);
    }
    const QStringList breaches = lib.data.invariantBreaches();
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(u"; "_s)));
}

void TestServerDesks::twoDesksWorkingAtOnce() {
    const QString url = newDatabase(u"two_desks"_s);
    QVERIFY(!url.isEmpty());
    const int seconds = qEnvironmentVariableIntValue("QUILLET_LONG") > 0 ? 120 : 8;
    const quint32 seed = QRandomGenerator::global()->generate();
    Library lib(u"图书"_s, url);
    QProcess* a = runHelper(this, url, seconds, seed, u"a"_s, u"lre"_s);
    QProcess* b = runHelper(this, url, seconds, seed + 1, u"b"_s, u"lre"_s);
    QVERIFY(a->waitForFinished((seconds + 120) * 1000));
    QVERIFY(b->state() == QProcess::NotRunning || b->waitForFinished(120000));
    const Report reportA(a->readAllStandardOutput(), u"a"_s);
    const Report reportB(b->readAllStandardOutput(), u"b"_s);

    // Every completed save is on the server, and 0 lock errors reached a desk.
    TwoCopiesSaved saved;
    checkTwoCopies(lib, reportA, reportB, saved);
    if (QTest::currentTestFailed())
        return;
    qInfo("two desks on one server for %d s: %d lends and returns and %d edits saved, all on the "
          "server; %d refusals because the other desk came first; 0 lock errors (seed %u)",
          seconds, saved.saves, saved.edits, saved.refusals, seed);
}

void TestServerDesks::serverKilledInTheMiddleOfSaves() {
    const QString url = newDatabase(u"killed"_s);
    QVERIFY(!url.isEmpty());
    testsupport::PgServer& server = testsupport::sharedServer();
    const int kills = qEnvironmentVariableIntValue("QUILLET_LONG") > 0 ? 20 : 3;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    Library lib(u"图书"_s, url);
    const QString log = lib.data.folder.path(u"desk.log"_s);
    QProcess* desk = runHelper(this, url, 0, seed, u"k"_s, u"lr"_s, log);
    QVERIFY2(waitUntilReady(desk), qPrintable(QString::fromUtf8(desk->readAll())));

    for (int kill = 1; kill <= kills; ++kill) {
        const QString context = u"kill %1 (seed %2)"_s.arg(kill).arg(seed);
        // The desk is saving: the server dies under one of its saves.
        const qsizetype before = linesOf(log).filter(QRegularExpression(u"^saved "_s)).size();
        QVERIFY2(waitForSaves(desk, log, before + 5, 60000), qPrintable(context));
        QThread::usleep(random.bounded(100000));
        server.kill();
        // The desk works on against a dead server.
        for (QDeadlineTimer away(300 + random.bounded(700)); !away.hasExpired();) {
            desk->waitForReadyRead(20);
            desk->readAllStandardOutput();
        }
        QVERIFY2(server.start(), qPrintable(server.error()));
        QVERIFY2(server.psql(u"postgres"_s, u"select 1"_s), qPrintable(server.error()));
        // The desk's next save goes through, without the program being started again.
        const qsizetype atRestart = linesOf(log).filter(QRegularExpression(u"^saved "_s)).size();
        QVERIFY2(waitForSaves(desk, log, atRestart + 3, 60000),
                 qPrintable(context + u": no save after the restart\n"_s +
                            linesOf(log).mid(linesOf(log).size() - 10).join(u'\n')));
    }
    ::kill(pid_t(desk->processId()), SIGKILL);
    QVERIFY(desk->waitForFinished(60000));

    const QStringList lines = linesOf(log);
    QByteArray output;
    for (const QString& line : lines)
        output += line.toUtf8() + '\n';
    output += "cut"; // a line cut by the kill
    const Report report(output, u"k"_s);
    // What the desk was told while the server was away: that the server could not be reached
    // or the connection was lost and nothing was saved; no other box.
    const QStringList errors = report.problems;
    QVERIFY(!errors.isEmpty());
    for (const QString& error : errors)
        QVERIFY2(error.startsWith(u"error "_s) &&
                     (error.contains(u"与数据库服务器的连接已断开，操作没有完成"_s) ||
                      error.contains(u"无法连接数据库服务器"_s)),
                 qPrintable(error));
    // Besides, only a form's own "…不能为空！" where it could not load what it shows.
    for (const QString& refusal : report.refusals)
        QVERIFY2(refusal.endsWith(u"不能为空！"_s), qPrintable(refusal));

    // Nothing half-written: every item is lent exactly while one open lending of it exists.
    lib.data.ADOConnectionMain.close();
    lib.data.ADOConnectionMain.open();
    const QStringList breaches = lib.data.invariantBreaches();
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(u"; "_s)));
    // Every save the desk was told of is there; beyond them at most one save per failure (its
    // commit may have reached the server just before the answer was lost) and the one under way
    // at the end.
    const QSet<QString> lent = notesInFile(lib.data, u"rem1"_s, u"k"_s);
    const QSet<QString> returned =
        notesInFile(lib.data, u"rem2"_s, u"k"_s, u" and backdt is not null"_s);
    QVERIFY(lent.contains(report.lent));
    QVERIFY(returned.contains(report.returned));
    const qsizetype unreported = (lent - report.lent).size() + (returned - report.returned).size();
    QVERIFY2(unreported <= errors.size() + 1, qPrintable(QString::number(unreported)));
    qInfo("server killed %d times under a desk's saves: %lld saves reported, all on the server; "
          "%lld error boxes while it was away, all saying so; %lld more committed unreported; "
          "the lending invariant held (seed %u)",
          kills, qint64(report.lent.size() + report.returned.size()), qint64(errors.size()),
          qint64(unreported), seed);
}

QTEST_MAIN(TestServerDesks)
#include "test_serverdesks.moc"
