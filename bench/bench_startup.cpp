// Start-up of the real program: from launching it until its main window is on screen and
// idle, and separately until its web page is ready. The program runs from a scratch folder
// with a copy of the file beside it, as it expects, and with the web page pointed at a local
// port nobody listens on, so no network wait is counted.

#include "BenchSupport.h"
#include "app/MainU.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

struct Launch {
    double windowMs = 0;
    double pageMs = 0;
};

Launch launch(const QString& program) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUILLET_STARTUP_PROBE"_s, u"1"_s);
    environment.insert(u"QUILLET_WEB_BASE"_s, u"http://127.0.0.1:9"_s);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const auto start = bench::Clock::now();
    process.start(program, {});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        bench::fail(u"the program did not report its start within a minute: "_s +
                    QString::fromUtf8(process.readAllStandardError()).right(600));
    }
    const qint64 origin =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    Launch result;
    bool window = false, page = false;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        const double ms = double(parts[1].toLongLong() - origin) / 1e6;
        if (parts[0] == "window") {
            result.windowMs = ms;
            window = true;
        } else if (parts[0] == "page") {
            result.pageMs = ms;
            page = true;
        }
    }
    if (!window || !page || process.exitCode() != 0)
        bench::fail(
            u"the program ended without both stamps (status %1): "_s.arg(process.exitCode()) +
            QString::fromUtf8(process.readAllStandardError()).right(600));
    return result;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const bench::Options options = bench::parseOptions(application.arguments(), true);

    QTemporaryDir folder;
    const QString program =
        bench::programBesideDatabase(options, folder.isValid() ? folder.path() : QString());

    std::vector<double> windows, pages;
    for (int i = 0; i < options.warmup + options.runs; ++i) {
        const Launch times = launch(program);
        if (i >= options.warmup) {
            windows.push_back(times.windowMs);
            pages.push_back(times.pageMs);
        }
    }
    // The floors: a new tool process that opens the file with the key and reads what the program
    // reads before its window is usable, the settings row; and for the page, with the four
    // figures our own page shows when the maker's cannot be reached, as here.
    const QString settings = bench::engineSql(u"select * from param where oid = 1"_s);
    QStringList figures = {settings};
    for (const QString& counted : TfrmMain::homeFigureStatements())
        figures.append(u"select count(*) from ("_s + bench::engineSql(counted) + u")"_s);
    bench::report(u"cold start, window usable"_s, 0, bench::median(windows),
                  bench::sqlcipherProcessMs(options, {settings}));
    bench::report(u"cold start, web page ready"_s, 0, bench::median(pages),
                  bench::sqlcipherProcessMs(options, figures));
    return 0;
}
