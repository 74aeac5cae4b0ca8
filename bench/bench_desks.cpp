// Several desks saving at once: DESKS copies of this program (8 unless --desks says), each a
// desk of its own with its own connection, lend out and take back items of their own through
// the real forms for --seconds (10 unless said), all starting at the same moment. Reports the
// saves per second of all desks together and the 95th percentile of one save. Any box a desk
// shows (a lock error, a refusal) ends the run as a failure.
//
//   bench_desks DATABASE [--desks N] [--seconds S]

#include "BenchSupport.h"
#include "SaveBench.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct DeskArgs {
    int desks = 8;
    int seconds = 10;
    int desk = -1;   // a desk's own copy; -1 for the one that starts them
    qint64 goAt = 0; // milliseconds since the epoch when every desk starts saving
};

// Takes the desk options out of argv, leaving what GuiSession reads.
DeskArgs takeDeskArgs(int& argc, char** argv) {
    DeskArgs args;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray name = argv[i];
        const auto value = [&] {
            if (i + 1 >= argc)
                bench::fail(QString::fromUtf8(name) + u" needs a value"_s);
            return QByteArray(argv[++i]).toLongLong();
        };
        if (name == "--desks")
            args.desks = int(std::max<qint64>(1, value()));
        else if (name == "--seconds")
            args.seconds = int(std::max<qint64>(1, value()));
        else if (name == "--desk")
            args.desk = int(value());
        else if (name == "--go-at")
            args.goAt = value();
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return args;
}

// One desk: lends and returns its own items until the time is up; one line per save.
int desk(int argc, char** argv, const DeskArgs& args) {
    bench::GuiSession session(argc, argv);
    const auto items = bench::freeItems(2000, args.desk, args.desks);
    if (items.empty())
        bench::fail(u"no free items for desk %1"_s.arg(args.desk));
    std::printf("READY\n");
    std::fflush(stdout);
    while (QDateTime::currentMSecsSinceEpoch() < args.goAt)
        QThread::usleep(500);
    const qint64 end = args.goAt + qint64(args.seconds) * 1000;
    for (std::size_t i = 0; QDateTime::currentMSecsSinceEpoch() < end; ++i) {
        const auto& [item, days] = items[i % items.size()];
        std::printf("SAVE\t%.3f\n", bench::lendOut(item, days));
        std::printf("SAVE\t%.3f\n", bench::takeBack(item));
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const DeskArgs args = takeDeskArgs(argc, argv);
    if (args.desk >= 0)
        return desk(argc, argv, args);

    QCoreApplication application(argc, argv);
    const QStringList rest = application.arguments().mid(1);
    if (rest.size() != 1)
        bench::fail(u"usage: bench_desks DATABASE [--desks N] [--seconds S]"_s);
    // Time for every desk to start and read its items before the first save.
    const qint64 goAt = QDateTime::currentMSecsSinceEpoch() + 4000 + 300 * args.desks;
    std::vector<std::unique_ptr<QProcess>> desks;
    for (int i = 0; i < args.desks; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(application.applicationFilePath(),
                       {rest[0], u"--desk"_s, QString::number(i), u"--desks"_s,
                        QString::number(args.desks), u"--seconds"_s, QString::number(args.seconds),
                        u"--go-at"_s, QString::number(goAt)});
        desks.push_back(std::move(process));
    }
    std::vector<double> saves;
    for (auto& process : desks) {
        process->waitForFinished(-1);
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            bench::fail(u"a desk failed (exit %1)"_s.arg(process->exitCode()));
        const QStringList lines = QString::fromUtf8(process->readAllStandardOutput()).split(u'\n');
        for (const QString& line : lines)
            if (line.startsWith(u"SAVE\t"_s))
                saves.push_back(line.mid(5).toDouble());
    }
    if (saves.empty())
        bench::fail(u"no saves"_s);
    std::sort(saves.begin(), saves.end());
    const double p95 =
        saves[std::min(saves.size() - 1, std::size_t(std::ceil(0.95 * double(saves.size()))) - 1)];
    const QString name = u"%1 desks at once"_s.arg(args.desks);
    bench::report(name + u", saves per second"_s, qint64(saves.size()),
                  double(saves.size()) / args.seconds, 0, u"/s"_s);
    bench::report(name + u", save p95"_s, qint64(saves.size()), p95, 0);
    bench::report(name + u", save median"_s, qint64(saves.size()), bench::median(saves), 0);
    return 0;
}
