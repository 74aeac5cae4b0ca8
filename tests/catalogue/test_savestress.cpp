// Lending saves under stress, with copies of the program (lend_helper) on the fixture's file:
// killed at random moments in the middle of its lends and returns, the file stays whole, keeps
// the lending invariant and holds every save the program finished; two copies lending,
// returning and editing at once never show the user a lock error and lose no save.
//
// QUILLET_LONG=1 runs the long variants (1,000 kills, a two-minute soak).

#include "BookFixture.h"
#include "HelperRuns.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace catalogue;

namespace {

bool longRun() {
    return qEnvironmentVariableIntValue("QUILLET_LONG") > 0;
}

} // namespace

class TestSaveStress : public QObject {
    Q_OBJECT
private slots:
    void killedInTheMiddleOfSaves();
    void twoProgramsWorkingAtOnce();
};

void TestSaveStress::killedInTheMiddleOfSaves() {
    const int kills = longRun() ? 1000 : 200;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    Library lib;
    int saves = 0, finishedUnreported = 0;
    for (int kill = 1; kill <= kills; ++kill) {
        const QString tag = u"k%1-"_s.arg(kill);
        // What a killed copy said is read from its log file, written line by line with no
        // buffer in between.
        const QString log = lib.data.folder.path(tag + u"log"_s);
        QProcess* copy = runHelper(this, lib.data.path(), 0, random.generate(), tag, u"lr"_s, log);
        QVERIFY2(waitUntilReady(copy), qPrintable(QString::fromUtf8(copy->readAll())));
        QThread::usleep(random.bounded(150000));
        ::kill(pid_t(copy->processId()), SIGKILL);
        QVERIFY(copy->waitForFinished(60000));
        delete copy;
        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QByteArray output = logFile.readAll();
        logFile.close();
        logFile.remove();
        const Report report(output, tag);
        const QString context = u"kill %1 (seed %2)"_s.arg(kill).arg(seed);
        QVERIFY2(report.problems.isEmpty() && report.refusals.isEmpty(),
                 qPrintable(context + u": "_s + (report.problems + report.refusals).join(u"; "_s)));

        // The program that opens the file next finds it whole and consistent.
        QCOMPARE(lib.data.ADOConnectionMain.integrityCheck().trimmed(), u"ok"_s);
        const QStringList breaches = lib.data.invariantBreaches();
        QVERIFY2(breaches.isEmpty(), qPrintable(context + u": "_s + breaches.join(u"; "_s)));

        // Every save reported done is there; beyond them at most the one under way at the kill,
        // the next by number.
        const QSet<QString> lent = notesInFile(lib.data, u"rem1"_s, tag);
        const QSet<QString> returned =
            notesInFile(lib.data, u"rem2"_s, tag, u" and backdt is not null"_s);
        QVERIFY2(lent.contains(report.lent), qPrintable(context));
        QVERIFY2(returned.contains(report.returned), qPrintable(context));
        const QSet<QString> unreported = (lent - report.lent) + (returned - report.returned);
        QVERIFY2(unreported.isEmpty() ||
                     unreported == QSet<QString>{tag + QString::number(report.lastNumber + 1)},
                 qPrintable(context + u": "_s + QStringList(unreported.values()).join(u", "_s) +
                            u"\n"_s + QString::fromUtf8(output.right(400))));
        saves += int(report.lent.size() + report.returned.size());
        finishedUnreported += int(unreported.size());
    }
    qInfo("%d copies killed at random moments; %d saves reported done, all in the file; %d more "
          "committed just before their kill; nothing lost, no damage (seed %u)",
          kills, saves, finishedUnreported, seed);
}

void TestSaveStress::twoProgramsWorkingAtOnce() {
    const int seconds = longRun() ? 120 : 8;
    const quint32 seed = QRandomGenerator::global()->generate();
    Library lib;
    QProcess* a = runHelper(this, lib.data.path(), seconds, seed, u"a"_s, u"lre"_s);
    QProcess* b = runHelper(this, lib.data.path(), seconds, seed + 1, u"b"_s, u"lre"_s);
    QVERIFY(a->waitForFinished((seconds + 120) * 1000));
    QVERIFY(b->state() == QProcess::NotRunning || b->waitForFinished(120000));
    const Report reportA(a->readAllStandardOutput(), u"a"_s);
    const Report reportB(b->readAllStandardOutput(), u"b"_s);

    // Every completed save is in the file, and no lock error reached the user.
    TwoCopiesSaved saved;
    checkTwoCopies(lib, reportA, reportB, saved);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(lib.data.ADOConnectionMain.integrityCheck().trimmed(), u"ok"_s);
    qInfo("two programs for %d s: %d lends and returns and %d edits saved, all in the file; %d "
          "refusals because the other program came first; no lock error (seed %u)",
          seconds, saved.saves, saved.edits, saved.refusals, seed);
}

QTEST_MAIN(TestSaveStress)
#include "test_savestress.moc"
