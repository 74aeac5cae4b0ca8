// The item catalogue's refresh at the row limit 50000: no filter, a number filter and the
// borrower filter.

#include "ListBench.h"
#include "framework/BaseU.h"
#include "lending/BookU.h"

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    bench::GuiSession session(argc, argv);
    const bench::Options& options = session.options();
    bench::Data& data = session.data();

    auto book = platform::createForm<TfrmBook>(nullptr);
    book->setWindowTitle(data.ItemKind);
    bench::measureList(options, *book, u"catalogue"_s, [] {});
    // Part of a number, as typed: a like over every item.
    bench::measureList(options, *book, u"catalogue, number like"_s,
                       [&] { book->McxTextEdit1->setText(u"12"_s); });
    // The first person the borrower list offers.
    bench::measureList(options, *book, u"catalogue, borrower"_s, [&] {
        book->McxTextEdit1->setText(QString());
        if (book->cbUsr->count() < 2)
            bench::fail(u"no people to filter by"_s);
        book->cbUsr->setCurrentIndex(1);
    });
    return 0;
}
