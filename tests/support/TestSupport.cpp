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
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) {
        run.err = QFileInfo(program).fileName() + u" did not finish"_s;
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
