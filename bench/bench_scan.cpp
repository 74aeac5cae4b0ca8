// The scan desk at a scanner's pace: from the first key of a scanned number until the desk has
// saved and logged the lending (the borrower's pinyin and two Enters typed along with the
// scan), and the same for taking an item back (the scan and two Enters). Every key is queued on
// the window at once, as a scanner's keys are, and reaches the desk through the event loop. The
// file is written to: give it a copy.

#include "BenchSupport.h"
#include "lending/ScanU.h"
#include "platform/data/SqlQuote.h"

#include <QKeyEvent>
#include <QTreeWidget>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

int keyOf(QChar c) {
    if (c.isDigit())
        return Qt::Key_0 + c.digitValue();
    if (c.isLetter() && c.unicode() < 128)
        return Qt::Key_A + (c.toUpper().unicode() - u'A');
    return 0;
}

void post(QWindow* window, const QString& keys) {
    for (QChar c : keys) {
        const bool enter = c == u'\n';
        const int key = enter ? int(Qt::Key_Return) : keyOf(c);
        const QString text = enter ? QString() : QString(c);
        QCoreApplication::postEvent(window,
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(window,
                                    new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
}

// Milliseconds from queuing the keys until the log has one more row.
double scan(TfrmScan& desk, const QString& keys) {
    const int before = desk.lstLog->topLevelItemCount();
    const auto start = bench::Clock::now();
    post(desk.windowHandle(), keys);
    while (desk.lstLog->topLevelItemCount() == before) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (bench::msBetween(start, bench::Clock::now()) > 10000)
            bench::fail(u"the desk did not log the scan of "_s + keys.section(u'\n', 0, 0));
    }
    return bench::msBetween(start, bench::Clock::now());
}

} // namespace

int main(int argc, char* argv[]) {
    bench::GuiSession session(argc, argv);
    const bench::Options& options = session.options();
    bench::Data& data = session.data();

    // Free items with numbers a scanner types, and a person found by a pinyin prefix.
    const int cycles = options.warmup + options.runs;
    platform::Query items(&data.ADOConnectionMain);
    items.setSql(u"select top %1 * from base_book where status = 1 and (usr is null or "
                 u"usr = '') and ono like 'A%' order by oid"_s.arg(cycles + 1));
    items.open();
    if (items.recordCount() < cycles + 1)
        bench::fail(u"too few free items"_s);
    QStringList numbers;
    for (items.first(); !items.eof(); items.next())
        numbers.append(items.fieldByName(u"ono"_s).asString());
    items.close();
    platform::Query people(&data.ADOConnectionMain);
    people.setSql(u"select top 1 * from base_usr where py like '_%' order by usr"_s);
    people.open();
    if (people.recordCount() == 0)
        bench::fail(u"no person with a pinyin"_s);
    people.first();
    // The first syllable, as a user types it; Enter takes the first person it matches.
    const QString pinyin = people.fieldByName(u"py"_s).asString().section(u' ', 0, 0);
    people.close();

    auto desk = platform::createForm<TfrmScan>(nullptr);
    desk->setWindowTitle(u"扫码借还"_s);
    desk->show();
    QCoreApplication::processEvents();

    std::vector<double> lends, returns;
    for (int i = 0; i < cycles; ++i) {
        const QString& number = numbers.at(i);
        const double lend = scan(*desk, number + u'\n' + pinyin + u"\n\n"_s);
        const double back = scan(*desk, number + u"\n\n"_s);
        if (i >= options.warmup) {
            lends.push_back(lend);
            returns.push_back(back);
        }
    }
    desk.reset();
    data.ADOQueryShare.close();

    // The floor: the look-ups and the writes by hand on the item left over, each save in one
    // immediate transaction, as bench_saves measures them.
    const QString item =
        QString::number(data.ADOConnectionMain
                            .nativeValue(u"select oid from base_book where ono = "_s +
                                         platform::sqlQuoted(numbers.back()))
                            .toLongLong());
    const QString find = bench::engineSql(u"select * from base_book where status = 1 and ono = "_s +
                                          platform::sqlQuoted(numbers.back()) + u" order by oid"_s);
    const QString today = u"(julianday(date('now', 'localtime')) - 2415018.5)"_s;
    const QString now = u"(julianday('now', 'localtime') - 2415018.5)"_s;
    const double lendFloor = bench::sqlcipherFloorMs(
        options,
        {find, u"begin immediate"_s,
         u"update base_book set usr = 'bench', fromdt = %1 where oid = %2"_s.arg(today, item),
         u"insert into bill_lend (bookid, usr, fromdt, todt, rem1, odt1) values "
         u"(%1, 'bench', %2, %2 + 7, '', %3)"_s.arg(item, today, now),
         u"commit"_s});
    const double returnFloor = bench::sqlcipherFloorMs(
        options, {find, u"begin immediate"_s,
                  u"update base_book set usr = '', fromdt = null where oid = %1"_s.arg(item),
                  u"update bill_lend set backdt = %1, rem2 = '', odt2 = %2 where oid = (select "
                  u"max(oid) from bill_lend where bookid = %3)"_s.arg(today, now, item),
                  u"commit"_s});
    bench::report(u"scan desk, lend by scan"_s, 1, bench::median(lends), lendFloor);
    bench::report(u"scan desk, return by scan"_s, 1, bench::median(returns), returnFloor);
    return 0;
}
