// Peak memory of the catalogue form alone: a process holding the item catalogue open on 50,000
// rows (or all the file has, when fewer), with no main window and no web engine, beside the
// peak of the sqlcipher tool reading the same rows. bench_program_memory measures the whole
// program.

#include "ListBench.h"
#include "framework/BaseU.h"
#include "lending/BookU.h"

#include <QTreeView>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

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
    const qint64 floorKb = bench::toolPeakKb(options, bench::engineSql(book->SqlText));
    bench::report(u"peak memory, catalogue open"_s, rows, double(usage.ru_maxrss) / 1024.0,
                  double(floorKb) / 1024.0, u"MB"_s);
    return 0;
}
