#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A fresh temporary folder per fixture; removed with the object.
class TempFolder {
public:
    TempFolder();
    QString path(const QString& name) const;
    QString root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// What a program run to its end left: its exit code and its two outputs.
struct ProgramRun {
    int exitCode = -1; // -1 when it did not finish (crashed or ran over four minutes)
    QString out;
    QString err;
};

// Runs program with arguments in workingDirectory (the test's own when empty) to its end.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory = {});
// The run as a failing test shows it.
QString described(const ProgramRun& run);

} // namespace testsupport
