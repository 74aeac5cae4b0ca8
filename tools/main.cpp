#include "Commands.h"

#include <QCoreApplication>
#include <QTextStream>

// quillet-db: creates, checks and queries the program's database files.
int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = tools::runTool(QCoreApplication::arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
