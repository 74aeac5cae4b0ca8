#pragma once

#include <QStringList>
#include <QTextStream>

namespace tools {

// Exit codes of the database tool.
enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

// Runs the database tool on its arguments (without the program name): results go to out,
// every error to err as a sentence (wrong arguments followed by the usage text). Returns the
// exit code: ExitOk only when the command did all it was asked to, and for check only when
// the file holds everything the program needs.
int runTool(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace tools
