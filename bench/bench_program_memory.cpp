// Peak memory of the real program with the catalogue open on 50,000 rows (or all the file has):
// the program, copied with a copy of the file into a scratch folder, starts with its main window
// and web page (our own home page: the web address points at a port nobody listens on), then
// opens the catalogue as a user would (QUILLET_STARTUP_PROBE=catalogue: row limit 50000,
// refreshed, scrolled to the end once) and ends a second later.
//
// While it runs, the memory of the program and of every process it started (the web engine's
// renderer, GPU and zygote processes) is read every 10 ms from /proc. Two figures:
//  - all processes: the peak of the sum of their proportional set sizes (Pss: a page shared by
//    n processes counts 1/n in each, so shared libraries are counted once in the sum);
//  - the program process alone: its own peak resident size (VmHWM), which is what bench_memory
//    measures for the catalogue form without the main window and the web engine.
// The floor of both is the sqlcipher tool's peak reading the same rows.

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// "Key:   123 kB" lines of a /proc file: the value of the key in kB, -1 when absent.
qint64 procKb(const QString& path, const QByteArray& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1; // the process has just ended
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The process and every process below it.
QList<qint64> processTree(qint64 root) {
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold spaces and brackets, so read after ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1)
            children[rest[1].toLongLong()].append(pid);
    }
    QList<qint64> tree{root};
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree.append(children.value(tree[i]));
    return tree;
}

struct Peaks {
    double allMb = 0;     // peak of the sum of Pss over the tree
    double programMb = 0; // VmHWM of the program process
    qint64 rows = -1;
    QString statement;
};

Peaks launch(const QString& program) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUILLET_STARTUP_PROBE"_s, u"catalogue"_s);
    environment.insert(u"QUILLET_WEB_BASE"_s, u"http://127.0.0.1:9"_s);
    process.setProcessEnvironment(environment);
    process.start(program, {});
    if (!process.waitForStarted())
        bench::fail(u"cannot start "_s + program);
    const qint64 pid = process.processId();
    const QString status = u"/proc/%1/status"_s.arg(pid);

    Peaks peaks;
    const auto deadline = bench::Clock::now() + std::chrono::minutes(2);
    while (process.state() != QProcess::NotRunning) {
        qint64 pssKb = 0;
        for (qint64 member : processTree(pid))
            pssKb += std::max<qint64>(0, procKb(u"/proc/%1/smaps_rollup"_s.arg(member), "Pss"));
        peaks.allMb = std::max(peaks.allMb, double(pssKb) / 1024.0);
        peaks.programMb = std::max(peaks.programMb, double(procKb(status, "VmHWM")) / 1024.0);
        if (bench::Clock::now() > deadline) {
            process.kill();
            process.waitForFinished();
            bench::fail(u"the program did not open the catalogue within two minutes: "_s +
                        QString::fromUtf8(process.readAllStandardError()).right(600));
        }
        process.waitForFinished(10);
    }
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("catalogue "))
            continue;
        const QByteArray rest = line.mid(10);
        const qsizetype space = rest.indexOf(' ');
        peaks.rows = rest.left(space).toLongLong();
        peaks.statement = QString::fromUtf8(rest.mid(space + 1));
    }
    if (peaks.rows < 0 || process.exitCode() != 0)
        bench::fail(u"the program ended without opening the catalogue (status %1): "_s.arg(
                        process.exitCode()) +
                    QString::fromUtf8(process.readAllStandardError()).right(600));
    return peaks;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const bench::Options options = bench::parseOptions(application.arguments(), true);

    QTemporaryDir folder;
    const QString program =
        bench::programBesideDatabase(options, folder.isValid() ? folder.path() : QString());

    std::vector<double> all, alone;
    Peaks last;
    for (int i = 0; i < options.runs; ++i) {
        last = launch(program);
        all.push_back(last.allMb);
        alone.push_back(last.programMb);
    }
    const double floorMb =
        double(bench::toolPeakKb(options, bench::engineSql(last.statement))) / 1024.0;
    bench::report(u"peak memory, program, all processes"_s, last.rows, bench::median(all), floorMb,
                  u"MB"_s);
    bench::report(u"peak memory, program process alone"_s, last.rows, bench::median(alone), floorMb,
                  u"MB"_s);
    return 0;
}
