/*
 * Shared helpers for the benchmark programs: argument parsing, a data module opened on a file or
 * server, a GUI session whose dialogs end the run, and the floor timings the program is compared
 * against. A floor runs the same statements through the sqlcipher or psql command-line tool. It
 * parses the timings the tool prints and returns the median over the timed passes that follow the
 * warm-up ones. report then prints one tab-separated RESULT line. Any failure goes through fail,
 * which prints the message and exits with status 3.
 */
#include "BenchSupport.h"

#include "framework/BaseU.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/SqlQuote.h"
#include "schema/DataFile.h"
#include "schema/Schema.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace bench {

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The vector is taken by value, so sorting leaves the caller's order alone. An even count averages
// the two middle values: {4, 1, 3, 2} gives 2.5. An empty vector gives 0.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void fail(const QString& message) {
    std::fprintf(stderr, "bench: %s\n", message.toUtf8().constData());
    std::exit(3);
}

Options parseOptions(const QStringList& arguments, bool wantsProgram) {
    Options options;
    QStringList positional;
    // Starts at 1 to skip the program name. Each value option consumes the argument after it
    // through next; everything else is positional.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const auto next = [&] {
            if (i + 1 >= arguments.size())
                fail(argument + u" needs a value"_s);
            return arguments[++i];
        };
        if (argument == u"--warmup"_s)
            options.warmup = next().toInt();
        else if (argument == u"--runs"_s)
            options.runs = std::max(1, next().toInt());
        else if (argument == u"--sqlcipher"_s)
            options.sqlcipher = next();
        else if (argument == u"--psql"_s)
            options.psql = next();
        else
            positional.append(argument);
    }
    if (positional.size() != (wantsProgram ? 2 : 1))
        fail(u"usage: %1 DATABASE%2 [--warmup N] [--runs N] [--sqlcipher PATH]"_s.arg(
            QFileInfo(arguments.value(0)).fileName(), wantsProgram ? u" PROGRAM"_s : QString()));
    options.file = positional[0];
    if (wantsProgram)
        options.program = positional[1];
    // Server addresses are not files, so only a file path must exist.
    if (!options.server() && !QFileInfo(options.file).isFile())
        fail(u"no database file "_s + options.file);
    return options;
}

bool Options::server() const {
    return file.startsWith(u"postgresql://"_s) || file.startsWith(u"postgres://"_s);
}

Data::Data(const QString& file) {
    const bool server = file.startsWith(u"postgresql://"_s) || file.startsWith(u"postgres://"_s);
    ADOConnectionMain.setConnectionString(server ? file : schema::connectionString(file));
    ADOConnectionMain.open();
    CompanyName = schema::defaultCompanyName();
    ItemKind = u"图书"_s;
    platform::setApplicationTitle(ItemKind + u"Quillet"_s);
}

Data::~Data() {
    ADOQueryShare.close();
    ADOConnectionMain.close();
}

// Chooses the offscreen platform only when QT_QPA_PLATFORM is unset or empty, so a run can still
// ask for a visible one.
GuiSession::OffscreenUnlessChosen::OffscreenUnlessChosen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

GuiSession::GuiSession(int& argc, char** argv)
    : application_(argc, argv), options_(parseOptions(application_.arguments())) {
    application_.setFont(framework::formFont());
    // StrictUi is installed before the data module opens, so any dialog during or after opening
    // ends the run. The destructor undoes both steps in reverse order.
    platform::setUi(&ui_);
    data_ = std::make_unique<Data>(options_.file);
}

GuiSession::~GuiSession() {
    data_.reset();
    platform::setUi(nullptr);
}

// Each method reports the unexpected dialog through fail, which exits, so a benchmark never waits
// on a user.
int StrictUi::execModal(QDialog& form) {
    fail(u"unexpected modal form "_s + form.windowTitle());
}
void StrictUi::information(QWidget*, const QString& text) {
    fail(u"unexpected information box: "_s + text);
}
bool StrictUi::confirm(QWidget*, const QString& text) {
    fail(u"unexpected confirmation: "_s + text);
}
int StrictUi::rawMessageBox(QWidget*, const QString& text, const QString&, int) {
    fail(u"unexpected message box: "_s + text);
}
void StrictUi::showError(QWidget*, const QString& message) {
    fail(u"error: "_s + message);
}

QString engineSql(const QString& dialectStatement) {
    // The sqlcipher tool has no pinyin collation. With its own binary one it does the same
    // work: it reads every row and sorts them (no index is in that order), as the program
    // sorts them in pinyin order.
    return platform::translateStatement(dialectStatement)
        .sql.replace(u" collate pinyin"_s, u" collate binary"_s);
}

QString engineSql(const QString& dialectStatement, platform::Connection& connection) {
    return platform::translateStatement(dialectStatement, connection).sql;
}

QString programBesideDatabase(const Options& options, const QString& folder) {
    // The copies are named quillet and tolvane.dll in one folder, the names the program looks for
    // beside itself. The original program's permissions are then applied so the copy can run.
    const QString program = QDir(folder).filePath(u"quillet"_s);
    if (folder.isEmpty() || !QFile::copy(options.program, program) ||
        !QFile::copy(options.file, QDir(folder).filePath(u"tolvane.dll"_s)))
        fail(u"cannot set up the program in "_s + folder);
    QFile::setPermissions(program, QFile::permissions(options.program));
    return program;
}

QString keyLine() {
    return u"PRAGMA key = "_s + platform::sqlQuoted(schema::databasePassword()) + u";\n"_s;
}

namespace {

// The statements one after another, each on one line of its own (sep "\n") or all on one
// line (sep " "), as the tool reads them.
QString statementScript(const QStringList& statements, QChar sep) {
    QString text;
    for (QString statement : statements)
        text += statement.replace(u'\n', u' ') + u';' + sep;
    return text;
}

// Runs the script through the tool on the file; its standard output.
QString runTool(const Options& options, const QString& script) {
    QProcess tool;
    tool.start(options.sqlcipher, {options.file});
    if (!tool.waitForStarted())
        fail(u"cannot start "_s + options.sqlcipher);
    tool.write(script.toUtf8());
    tool.closeWriteChannel();
    tool.waitForFinished(-1);
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    // Anything on standard error counts as a failure, even with exit code 0.
    if (tool.exitCode() != 0 || !errors.isEmpty())
        fail(u"sqlcipher failed: "_s + errors);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Milliseconds per pass, one figure per timed line after the warm-up lines. Every line holds
// `repeat` passes; the tool times a line as a whole.
std::vector<double> timedPasses(const Options& options, const QStringList& statements, int repeat) {
    // All statements of one pass share a line, separated by spaces, because the tool reports one
    // time per line.
    const QString pass = statementScript(statements, u' ');
    // The first read derives the key; done before the timer is on.
    QString script = u".output /dev/null\n"_s + keyLine() +
                     u"select count(*) from sqlite_master;\n.timer on\n"_s;
    // Warmup 2 and runs 5 give 7 lines, each holding repeat copies of the pass, and so 7 expected
    // timings.
    const int lines = options.warmup + options.runs;
    for (int i = 0; i < lines; ++i)
        script += pass.repeated(repeat) + u'\n';
    const QString output = runTool(options, script);

    // The timer's lines go to standard output even while the rows go to /dev/null.
    static const QRegularExpression timing(u"Run Time: real ([0-9.]+)"_s);
    std::vector<double> perPass;
    for (auto match = timing.globalMatch(output); match.hasNext();)
        perPass.push_back(match.next().captured(1).toDouble() * 1000 / repeat);
    if (perPass.size() != std::size_t(lines))
        fail(u"sqlcipher gave %1 timings for %2 lines: %3"_s.arg(perPass.size())
                 .arg(lines)
                 .arg(output.left(400)));
    // The first warmup figures come from the warm-up lines and are dropped.
    perPass.erase(perPass.begin(), perPass.begin() + options.warmup);
    return perPass;
}

} // namespace

double sqlcipherFloorMs(const Options& options, const QStringList& statements) {
    const double single = median(timedPasses(options, statements, 1));
    if (single >= 20)
        return single;
    // Too short for the tool's millisecond timer: enough passes per line to take about 20 ms.
    const int repeat = int(std::clamp(std::ceil(20 / std::max(single, 0.25)), 2.0, 400.0));
    return median(timedPasses(options, statements, repeat));
}

double psqlFloorMs(const Options& options, const QStringList& statements) {
    const QString pass = statementScript(statements, u'\n');
    QString script = u"\\o /dev/null\n\\timing on\n"_s;
    const int passes = options.warmup + options.runs;
    for (int i = 0; i < passes; ++i)
        script += pass;
    QProcess tool;
    // -X skips the user's startup file, -q silences informational messages, and ON_ERROR_STOP
    // makes a failing statement end psql with a nonzero exit code.
    tool.start(options.psql, {u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, options.file});
    if (!tool.waitForStarted())
        fail(u"cannot start "_s + options.psql);
    tool.write(script.toUtf8());
    tool.closeWriteChannel();
    tool.waitForFinished(-1);
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    if (tool.exitCode() != 0)
        fail(u"psql failed: "_s + QString::fromUtf8(tool.readAllStandardError()));
    // \timing's lines go to standard output while the rows go to /dev/null; one per statement.
    static const QRegularExpression timing(u"Time: ([0-9.]+) ms"_s);
    std::vector<double> each;
    for (auto match = timing.globalMatch(output); match.hasNext();)
        each.push_back(match.next().captured(1).toDouble());
    const std::size_t perPass = std::size_t(statements.size());
    if (each.size() != perPass * std::size_t(passes))
        fail(u"psql gave %1 timings for %2 statements: %3"_s.arg(each.size())
                 .arg(perPass * std::size_t(passes))
                 .arg(output.left(400)));
    std::vector<double> passTimes;
    // Timings are grouped by pass: pass i owns entries i*perPass up to i*perPass+perPass-1, summed
    // into one time. Warm-up passes are skipped.
    for (int i = options.warmup; i < passes; ++i) {
        double sum = 0;
        for (std::size_t j = 0; j < perPass; ++j)
            sum += each[std::size_t(i) * perPass + j];
        passTimes.push_back(sum);
    }
    return median(passTimes);
}

double floorMs(const Options& options, const QStringList& statements) {
    return options.server() ? psqlFloorMs(options, statements)
                            : sqlcipherFloorMs(options, statements);
}

// Times whole processes by the wall clock around runTool, with start-up and key derivation
// included, rather than using the tool's own timer.
double sqlcipherProcessMs(const Options& options, const QStringList& statements) {
    const QString script =
        u".output /dev/null\n"_s + keyLine() + statementScript(statements, u'\n');
    std::vector<double> times;
    for (int i = 0; i < options.warmup + options.runs; ++i) {
        const auto start = Clock::now();
        runTool(options, script);
        if (i >= options.warmup)
            times.push_back(msBetween(start, Clock::now()));
    }
    return median(times);
}

qint64 toolPeakKb(const Options& options, const QString& engineStatement) {
    QProcess time;
    // GNU time with format "PEAK %M" prints the maximum resident set size in kilobytes on standard
    // error after the tool's own output.
    time.start(u"/usr/bin/time"_s, {u"-f"_s, u"PEAK %M"_s, options.sqlcipher, options.file});
    if (!time.waitForStarted())
        fail(u"cannot start /usr/bin/time"_s);
    time.write((u".output /dev/null\n"_s + keyLine() + engineStatement + u";\n"_s).toUtf8());
    time.closeWriteChannel();
    time.waitForFinished(-1);
    const QString errors = QString::fromUtf8(time.readAllStandardError()).trimmed();
    if (time.exitCode() != 0 || !errors.startsWith(u"PEAK "_s))
        fail(u"sqlcipher under /usr/bin/time failed: "_s + errors);
    // Skips the five characters of "PEAK " and reads the number.
    return errors.mid(5).toLongLong();
}

// Fields are name, row count, program time, floor time and unit, separated by tabs, with times to
// two decimals.
void report(const QString& name, qint64 rows, double program, double floor, const QString& unit) {
    std::printf("RESULT\t%s\t%lld\t%.2f\t%.2f\t%s\n", name.toUtf8().constData(),
                static_cast<long long>(rows), program, floor, unit.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace bench
