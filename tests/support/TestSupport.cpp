#include "TestSupport.h"

#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace testsupport {

TempFolder::TempFolder() {
    dir_.setAutoRemove(true);
}

QString TempFolder::path(const QString& name) const {
    return dir_.filePath(name);
}

ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory) {
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    ProgramRun run;
    // Less than the test framework's five minutes for a whole test function, so a program that
    // hangs fails the test with its name and arguments instead of aborting the test program.
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit) {
        const bool crashed = process.state() == QProcess::NotRunning;
        process.kill();
        process.waitForFinished();
        run.err = u"%1 %2 %3"_s.arg(QFileInfo(program).fileName(), arguments.join(u' '),
                                    crashed ? u"crashed"_s : u"did not finish in 4 minutes"_s);
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err += u"\n"_s + QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString described(const ProgramRun& run) {
    return u"exit %1\nstdout:\n%2\nstderr:\n%3"_s.arg(run.exitCode).arg(run.out, run.err);
}

} // namespace testsupport
