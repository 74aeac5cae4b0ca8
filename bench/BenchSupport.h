#pragma once

#include "framework/DataModule.h"
#include "platform/gui/Ui.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <vector>

// What the benchmark programs share: the command line, timing, the database they open, and
// the floor each figure is compared with: the sqlcipher command-line tool running the same
// engine SQL on the same file.
namespace bench {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to);
double median(std::vector<double> values);

struct Options {
    QString file;    // the database file, or a server's postgresql:// address
    QString program; // bench_startup: the program to launch
    int warmup = 2;  // runs thrown away first
    int runs = 7;    // runs whose median is reported
    QString sqlcipher = QStringLiteral("sqlcipher");
    QString psql = QStringLiteral("psql");

    bool server() const;
};

// FILE [PROGRAM] [--warmup N] [--runs N] [--sqlcipher PATH] [--psql PATH]; FILE may be a
// server's address; exits with a usage line when wrong.
Options parseOptions(const QStringList& arguments, bool wantsProgram = false);

// The program's data module over an existing demo file.
class Data : public framework::DataModule {
public:
    explicit Data(const QString& file);
    ~Data() override;
};

// Any box a benchmark did not expect means it measured something other than it meant to:
// the box's text is printed and the program ends with status 3.
class StrictUi final : public platform::UiServices {
public:
    int execModal(QDialog& form) override;
    void information(QWidget* parent, const QString& text) override;
    bool confirm(QWidget* parent, const QString& text) override;
    int rawMessageBox(QWidget* parent, const QString& text, const QString& title,
                      int flags) override;
    void showError(QWidget* parent, const QString& message) override;
};

// What every form benchmark starts with: a Qt application (offscreen unless a platform is
// chosen) in the program's own font, so the forms lay out the same text; the command line;
// the strict message-box seam; and the data module over the file.
class GuiSession {
public:
    GuiSession(int& argc, char** argv);
    ~GuiSession();
    const Options& options() const { return options_; }
    Data& data() { return *data_; }

private:
    struct OffscreenUnlessChosen {
        OffscreenUnlessChosen();
    } platform_; // before the application, which reads it
    QApplication application_;
    Options options_;
    StrictUi ui_;
    std::unique_ptr<Data> data_;
};

[[noreturn]] void fail(const QString& message);

// A copy of the program in folder, with a copy of the benchmark's database file beside it as
// tolvane.dll, the file the program opens; the copy's path.
QString programBesideDatabase(const Options& options, const QString& folder);

// The tool's line that gives the file's key.
QString keyLine();

// The engine-native SQL of a statement in the program's dialect: for the file, or for the
// engine behind an open connection (the file's or the server's).
QString engineSql(const QString& dialectStatement);
QString engineSql(const QString& dialectStatement, platform::Connection& connection);

// The floor of the statements on the benchmark's database: sqlcipherFloorMs on a file,
// psqlFloorMs on a server.
double floorMs(const Options& options, const QStringList& statements);

// Median milliseconds of one pass over `statements` in a single psql session on the server
// (rows written to /dev/null), after `warmup` passes, as psql's own \timing gives them.
double psqlFloorMs(const Options& options, const QStringList& statements);

// Median milliseconds of one pass over `statements` in a single sqlcipher session on `file`
// (key given first, rows written to /dev/null), after `warmup` passes, as the tool's own timer
// gives it: its start-up and key derivation are not counted. Short passes are repeated on one
// timed line so the tool's millisecond timer resolves them.
double sqlcipherFloorMs(const Options& options, const QStringList& statements);

// Median wall time of whole sqlcipher processes running `statements` on `file`, start to exit.
double sqlcipherProcessMs(const Options& options, const QStringList& statements);

// One line for bench/run.sh: "RESULT<TAB>name<TAB>rows<TAB>program<TAB>floor<TAB>unit".
// Peak resident kilobytes of the sqlcipher tool running the statement, as /usr/bin/time saw it.
qint64 toolPeakKb(const Options& options, const QString& engineStatement);

void report(const QString& name, qint64 rows, double program, double floor,
            const QString& unit = QStringLiteral("ms"));

} // namespace bench
