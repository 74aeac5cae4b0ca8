// One lend-out save and one return save, each from pressing "保存" to the committed
// transaction. The file is written to: give it a copy.

#include "BenchSupport.h"
#include "framework/BaseEditU.h"
#include "framework/BaseU.h"
#include "lending/LendingRules.h"
#include "lending/LinU.h"
#include "lending/LoutU.h"
#include "platform/os/Clock.h"

using namespace Qt::StringLiterals;

namespace {

double pressSave(framework::TfrmBaseEdit& form) {
    const auto start = bench::Clock::now();
    form.btnSave->click();
    const double ms = bench::msBetween(start, bench::Clock::now());
    if (form.result() != framework::SavedResult)
        bench::fail(form.windowTitle() + u": the save did not end the form"_s);
    return ms;
}

double lendOut(qint64 item, int loanDays) {
    auto form = platform::createForm<TfrmLout>(nullptr);
    form->setWindowTitle(u"lend out %1"_s.arg(item));
    form->bookid->setValue(item);
    form->LoanDays = loanDays;
    form->fromdt->setDate(platform::clock().today());
    form->RecordKey = u"0"_s;
    form->show(); // the borrower list, its first person chosen
    return pressSave(*form);
}

double takeBack(qint64 item) {
    const QString lending =
        lending::openLendingKey(framework::dm().ADOQueryShare, QString::number(item));
    if (lending.isEmpty())
        bench::fail(u"item %1 has no open lending"_s.arg(item));
    auto form = platform::createForm<TfrmLin>(nullptr);
    form->setWindowTitle(u"return %1"_s.arg(item));
    form->bookid->setValue(item);
    form->RecordKey = lending;
    form->show();
    return pressSave(*form);
}

} // namespace

int main(int argc, char* argv[]) {
    bench::GuiSession session(argc, argv);
    const bench::Options& options = session.options();
    bench::Data& data = session.data();

    // Free items in use, each lent out and taken back once, so every save writes a new place.
    const int cycles = options.warmup + options.runs;
    platform::Query items(&data.ADOConnectionMain);
    items.setSql(u"select top %1 oid, days from base_book where status = 1 and (usr is null or "
                 u"usr = '') order by oid"_s.arg(cycles + 1));
    items.open();
    if (items.recordCount() < cycles + 1)
        bench::fail(u"too few free items"_s);
    std::vector<std::pair<qint64, int>> free;
    for (items.first(); !items.eof(); items.next())
        free.emplace_back(items.fieldByName(u"oid"_s).asInteger(),
                          int(items.fieldByName(u"days"_s).asInteger()));
    items.close();

    std::vector<double> lends, returns;
    for (int i = 0; i < cycles; ++i) {
        const double lend = lendOut(free[std::size_t(i)].first, free[std::size_t(i)].second);
        const double back = takeBack(free[std::size_t(i)].first);
        if (i >= options.warmup) {
            lends.push_back(lend);
            returns.push_back(back);
        }
    }
    data.ADOQueryShare.close();

    // The same writes by hand on the one item left over: mark it lent and append the lending,
    // then mark it free and close that lending; each in one immediate transaction.
    const QString item = QString::number(free.back().first);
    const QString today = u"(julianday(date('now', 'localtime')) - 2415018.5)"_s;
    const QString now = u"(julianday('now', 'localtime') - 2415018.5)"_s;
    const double lendFloor = bench::sqlcipherFloorMs(
        options,
        {u"begin immediate"_s,
         u"update base_book set usr = 'bench', fromdt = %1 where oid = %2"_s.arg(today, item),
         u"insert into bill_lend (bookid, usr, fromdt, todt, rem1, odt1) values "
         u"(%1, 'bench', %2, %2 + 7, '', %3)"_s.arg(item, today, now),
         u"commit"_s});
    const double returnFloor = bench::sqlcipherFloorMs(
        options, {u"begin immediate"_s,
                  u"update base_book set usr = '', fromdt = null where oid = %1"_s.arg(item),
                  u"update bill_lend set backdt = %1, rem2 = '', odt2 = %2 where oid = (select "
                  u"max(oid) from bill_lend where bookid = %3)"_s.arg(today, now, item),
                  u"commit"_s});
    bench::report(u"lend-out save"_s, 1, bench::median(lends), lendFloor);
    bench::report(u"return save"_s, 1, bench::median(returns), returnFloor);
    return 0;
}
