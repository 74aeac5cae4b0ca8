// Peak memory of a process holding the item catalogue open on 50,000 rows (or all the file
// has, when fewer), beside the peak of the sqlcipher tool reading the same rows.

#include "ListBench.h"
#include "framework/BaseU.h"
#include "lending/BookU.h"

#include <QProcess>
#include <QTreeView>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// Peak resident kilobytes of the sqlcipher tool running the statement, as /usr/bin/time saw it.
qint64 toolPeakKb(const bench::Options& options, const QString& sql) {
    QProcess time;
    time.start(u"/usr/bin/time"_s, {u"-f"_s, u"PEAK %M"_s, options.sqlcipher, options.file});
    if (!time.waitForStarted())
        bench::fail(u"cannot start /usr/bin/time"_s);
    time.write((u".output /dev/null\n"_s + bench::keyLine() + sql + u";\n"_s).toUtf8());
    time.closeWriteChannel();
    time.waitForFinished(-1);
    const QString errors = QString::fromUtf8(time.readAllStandardError()).trimmed();
    if (time.exitCode() != 0 || !errors.startsWith(u"PEAK "_s))
        bench::fail(u"sqlcipher under /usr/bin/time failed: "_s + errors);
    return errors.mid(5).toLongLong();
}

} // namespace

int main(int argc, char* argv[]) {
    bench::GuiSession session(argc, argv);
    const bench::Options& options = session.options();
    bench::Data& data = session.data();

    auto book = platform::createForm<TfrmBook>(nullptr);
    book->setWindowTitle(data.ItemKind);
    book->show();
    book->cbTop->setCurrentIndex(book->cbTop->findText(u"50000"_s));
    bench::refreshMs(*book);
    // Scrolled through once, as a user paging down the list would.
    book->grdMain->view()->scrollToBottom();
    book->grdMain->view()->viewport()->repaint();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const qint64 rows = book->ADOQueryMain.recordCount();
    const qint64 floorKb = toolPeakKb(options, bench::engineSql(book->SqlText));
    bench::report(u"peak memory, catalogue open"_s, rows, double(usage.ru_maxrss) / 1024.0,
                  double(floorKb) / 1024.0, u"MB"_s);
    return 0;
}
