// The lending-record lists at the row limit 50000: one person's records and the overdue list.

#include "ListBench.h"
#include "framework/BaseU.h"
#include "lending/UsrBookOverU.h"
#include "lending/UsrBookU.h"

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    bench::GuiSession session(argc, argv);
    const bench::Options& options = session.options();
    bench::Data& data = session.data();

    // The person the people list shows first, as the people list opens their records.
    const QString person =
        data.ADOConnectionMain.nativeValue(u"select usr from base_usr order by oid limit 1"_s)
            .toString();
    if (person.isEmpty())
        bench::fail(u"no people in the file"_s);
    auto records = platform::createForm<TfrmUsrBook>(nullptr);
    records->setWindowTitle(person);
    records->edtUsr->setText(person);
    bench::measureList(options, *records, u"person's records"_s, [] {});

    auto overdue = platform::createForm<TfrmUsrBookOver>(nullptr);
    bench::measureList(options, *overdue, u"overdue list"_s, [] {});
    return 0;
}
