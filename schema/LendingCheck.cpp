/*
 * Cross-checks items against their open lendings using two selects: first every item keyed by oid,
 * then the unreturned lendings grouped by item key. Each item is compared with its group, and
 * afterwards each group whose key matches no item is reported. Both maps are ordered, so the
 * problems come out in order of item key.
 */
#include "LendingCheck.h"

#include "platform/data/DateConv.h"

#include <QDateTime>
#include <map>

using namespace Qt::StringLiterals;

namespace schema {

namespace {

struct Item {
    QString number;
    QString name;
    QString borrower;
    // dateOf maps a null column to an invalid QDateTime, so a null lend date on the item and one
    // on the lending compare equal.
    QDateTime lent; // invalid when null
};

struct OpenLending {
    qint64 key = 0;
    QString borrower;
    QDateTime lent;
};

QString itemText(qint64 key, const Item& item) {
    // The two-argument arg fills %1 and %2, and the following arg(key) fills %3, the lowest marker
    // left.
    return u"Item %1 %2 (oid %3)"_s.arg(item.number, item.name).arg(key);
}

QString dayText(const QDateTime& value) {
    return value.isValid() ? platform::dateTimeText(value) : u"no date"_s;
}

QDateTime dateOf(platform::Field field) {
    return field.isNull() ? QDateTime() : field.asDateTime();
}

} // namespace

std::vector<QString> checkLendingState(platform::Connection& connection) {
    std::map<qint64, Item> items;
    platform::Query query(&connection);
    query.setSql(u"select oid, ono, onm, usr, fromdt from base_book"_s);
    query.open();
    for (query.first(); !query.eof(); query.next())
        items[query.fieldByName(u"oid"_s).asInteger()] = {
            query.fieldByName(u"ono"_s).asString(), query.fieldByName(u"onm"_s).asString(),
            query.fieldByName(u"usr"_s).asString(), dateOf(query.fieldByName(u"fromdt"_s))};

    std::map<qint64, std::vector<OpenLending>> open; // by item key
    query.close();
    query.setSql(u"select oid, bookid, usr, fromdt from bill_lend where backdt is null"_s);
    query.open();
    for (query.first(); !query.eof(); query.next())
        open[query.fieldByName(u"bookid"_s).asInteger()].push_back(
            {query.fieldByName(u"oid"_s).asInteger(), query.fieldByName(u"usr"_s).asString(),
             dateOf(query.fieldByName(u"fromdt"_s))});
    query.close();

    std::vector<QString> problems;
    for (const auto& [key, item] : items) {
        const auto found = open.find(key);
        // An empty list for items with no open lending lets the checks below treat both cases
        // alike. It is declared inside the loop, so the reference never outlives it.
        const std::vector<OpenLending> none;
        const std::vector<OpenLending>& lendings = found == open.end() ? none : found->second;
        const QString what = itemText(key, item);
        // For an item that is not lent, every open lending is a problem. A leftover lend date is
        // reported only when no lending is open, so an item with both problems gets just the
        // lending lines.
        if (item.borrower.isEmpty()) {
            if (lendings.empty() && item.lent.isValid())
                problems.push_back(
                    u"%1 is not lent, but keeps the lend date %2."_s.arg(what, dayText(item.lent)));
            for (const OpenLending& lending : lendings)
                problems.push_back(
                    u"%1 is not lent, but its lending %2 to %3 has no return date."_s.arg(what)
                        .arg(lending.key)
                        .arg(lending.borrower));
            continue;
        }
        // A lent item needs exactly one open lending. With none, or with several, one sentence is
        // added and the finer checks below are skipped.
        if (lendings.empty()) {
            problems.push_back(
                u"%1 is lent to %2, but none of its lendings is open."_s.arg(what, item.borrower));
            continue;
        }
        if (lendings.size() > 1) {
            QStringList keys;
            for (const OpenLending& lending : lendings)
                keys.append(QString::number(lending.key));
            problems.push_back(
                u"%1 is lent to %2 and has %3 open lendings (%4); it must have one."_s
                    .arg(what, item.borrower)
                    .arg(lendings.size())
                    .arg(keys.join(u", "_s)));
            continue;
        }
        const OpenLending& lending = lendings.front();
        // The borrower is checked before the date, so a lending wrong in both is reported only for
        // its borrower.
        if (lending.borrower != item.borrower)
            problems.push_back(u"%1 is lent to %2, but its open lending %3 names %4."_s.arg(
                what, item.borrower, QString::number(lending.key), lending.borrower));
        else if (lending.lent != item.lent)
            problems.push_back(u"%1 was lent on %2, but its open lending %3 says %4."_s.arg(
                what, dayText(item.lent), QString::number(lending.key), dayText(lending.lent)));
    }
    for (const auto& [key, lendings] : open) {
        // Lendings of existing items were judged in the first pass; this pass reports only the
        // groups whose item key has no item.
        if (items.count(key))
            continue;
        for (const OpenLending& lending : lendings)
            problems.push_back(
                u"Lending %1 to %2 has no return date, but its item (oid %3) does not exist."_s
                    .arg(lending.key)
                    .arg(lending.borrower)
                    .arg(key));
    }
    return problems;
}

} // namespace schema
