/*
 * Drives the lending forms as a desk would: lendOut and takeBack each build a form, fill it, show
 * it, and time only the press of save through pressSave. takeBack needs the item's open lending,
 * so it works only after a lendOut of that item. freeItems chooses the items and splits them among
 * desks by key remainder.
 */
#include "SaveBench.h"

#include "BenchSupport.h"
#include "framework/BaseEditU.h"
#include "framework/BaseU.h"
#include "lending/LendingRules.h"
#include "lending/LinU.h"
#include "lending/LoutU.h"
#include "platform/os/Clock.h"

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// Showing the form and loading its lists happen before this is called, so the figure is the click
// alone; a save that leaves the form open ends the benchmark.
double pressSave(framework::TfrmBaseEdit& form) {
    const auto start = Clock::now();
    form.btnSave->click();
    const double ms = msBetween(start, Clock::now());
    if (form.result() != framework::SavedResult)
        fail(form.windowTitle() + u": the save did not end the form"_s);
    return ms;
}

} // namespace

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
        fail(u"item %1 has no open lending"_s.arg(item));
    auto form = platform::createForm<TfrmLin>(nullptr);
    form->setWindowTitle(u"return %1"_s.arg(item));
    form->bookid->setValue(item);
    form->RecordKey = lending;
    form->show();
    return pressSave(*form);
}

std::vector<std::pair<qint64, int>> freeItems(int count, int desk, int desks) {
    platform::Query items(&framework::dm().ADOConnectionMain);
    items.setSql(u"select oid, days from base_book where status = 1 and (usr is null or "
                 u"usr = '') order by oid"_s);
    items.open();
    std::vector<std::pair<qint64, int>> free;
    for (items.first(); !items.eof() && int(free.size()) < count; items.next()) {
        const qint64 oid = items.fieldByName(u"oid"_s).asInteger();
        // With desks 8, desk 3 keeps keys 3, 11, 19 and so on; only kept items count toward
        // `count`.
        if (oid % desks == desk)
            free.emplace_back(oid, int(items.fieldByName(u"days"_s).asInteger()));
    }
    return free;
}

} // namespace bench
