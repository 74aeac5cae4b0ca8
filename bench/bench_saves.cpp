// One lend-out save and one return save, each from pressing "保存" to the committed
// transaction. The database is written to: give it a copy of the file, or a server database
// made for the benchmark.

#include "BenchSupport.h"
#include "SaveBench.h"
#include "framework/BaseEditU.h"
#include "framework/BaseU.h"
#include "lending/LendingRules.h"
#include "lending/LinU.h"
#include "lending/LoutU.h"
#include "platform/os/Clock.h"

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    bench::GuiSession session(argc, argv);
    const bench::Options& options = session.options();
    bench::Data& data = session.data();

    // Free items in use, each lent out and taken back once, so every save writes a new place.
    const int cycles = options.warmup + options.runs;
    const auto free = bench::freeItems(cycles + 1);
    if (int(free.size()) < cycles + 1)
        bench::fail(u"too few free items"_s);

    std::vector<double> lends, returns;
    for (int i = 0; i < cycles; ++i) {
        const double lend = bench::lendOut(free[std::size_t(i)].first, free[std::size_t(i)].second);
        const double back = bench::takeBack(free[std::size_t(i)].first);
        if (i >= options.warmup) {
            lends.push_back(lend);
            returns.push_back(back);
        }
    }
    data.ADOQueryShare.close();

    // The same writes by hand on the one item left over: mark it lent and append the lending,
    // then mark it free and close that lending; each in one immediate transaction.
    const QString item = QString::number(free.back().first);
    double lendFloor = 0;
    double returnFloor = 0;
    if (options.server()) {
        // The server's transaction locks the item's row first, as the program's saves do.
        const QString lock = u"select oid from base_book where oid = %1 for update"_s.arg(item);
        lendFloor = bench::psqlFloorMs(
            options,
            {u"begin"_s, lock,
             u"update base_book set usr = 'bench', fromdt = current_date where oid = %1"_s.arg(
                 item),
             u"insert into bill_lend (bookid, usr, fromdt, todt, rem1, odt1) values "
             u"(%1, 'bench', current_date, current_date + 7, '', localtimestamp)"_s.arg(item),
             u"commit"_s});
        returnFloor = bench::psqlFloorMs(
            options,
            {u"begin"_s, lock,
             u"update base_book set usr = '', fromdt = null where oid = %1"_s.arg(item),
             u"update bill_lend set backdt = current_date, rem2 = '', odt2 = localtimestamp "
             u"where oid = (select max(oid) from bill_lend where bookid = %1)"_s.arg(item),
             u"commit"_s});
    } else {
        const QString today = u"(julianday(date('now', 'localtime')) - 2415018.5)"_s;
        const QString now = u"(julianday('now', 'localtime') - 2415018.5)"_s;
        lendFloor = bench::sqlcipherFloorMs(
            options,
            {u"begin immediate"_s,
             u"update base_book set usr = 'bench', fromdt = %1 where oid = %2"_s.arg(today, item),
             u"insert into bill_lend (bookid, usr, fromdt, todt, rem1, odt1) values "
             u"(%1, 'bench', %2, %2 + 7, '', %3)"_s.arg(item, today, now),
             u"commit"_s});
        returnFloor = bench::sqlcipherFloorMs(
            options, {u"begin immediate"_s,
                      u"update base_book set usr = '', fromdt = null where oid = %1"_s.arg(item),
                      u"update bill_lend set backdt = %1, rem2 = '', odt2 = %2 where oid = (select "
                      u"max(oid) from bill_lend where bookid = %3)"_s.arg(today, now, item),
                      u"commit"_s});
    }
    bench::report(u"lend-out save"_s, 1, bench::median(lends), lendFloor);
    bench::report(u"return save"_s, 1, bench::median(returns), returnFloor);
    return 0;
}
