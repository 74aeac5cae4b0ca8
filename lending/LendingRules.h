#pragma once

#include "platform/data/Database.h"

#include <QDate>
#include <QString>
#include <optional>

// The rules of lending an item out and taking it back that the catalogue and the lend-out and
// return forms share: the latest return date, the refusals, and the item's lending state as the
// database holds it. An item is lent exactly while its usr is set and one lending of it has no
// return date.
namespace lending {

// The latest return date proposed for a lend date: the lend date plus the loan days. No
// proposal (nullopt) for a period of 0 days or less; an empty lend date gives an empty date,
// and so does a sum past the last day a date box takes (2999-12-31).
std::optional<QDate> latestReturnDate(const QDate& lendDate, qint64 loanDays);

QString alreadyLentMessage(const QString& itemName); // 【name】已经借出！
QString notLentMessage(const QString& itemName);     // 【name】尚未借出！
// An item marked lent whose lending record is missing (data written outside the program).
QString noOpenLendingMessage(const QString& itemName);

// A return dated before its lending's lend date: 归还日期不能早于借出日期（yyyy-MM-dd）！
QString returnBeforeLendMessage(const QDate& lendDate);

// The lend date of the lending with the key given; null when the lending or its date is
// missing. Uses the query given.
QDate lendDateOf(platform::Query& query, const QString& lendingKey);

// The key of the item's open lending as text: the first row of "select * from bill_lend where
// backdt is null and bookid = " + the item key; empty when there is none. Uses the query given.
QString openLendingKey(platform::Query& query, const QString& itemKey);

// The item row and its open lending as they are now.
struct ItemState {
    bool exists = false;
    QString name;        // onm
    QString borrower;    // usr; empty when not lent
    QString openLending; // key of the first open lending; empty when none
};
ItemState readItemState(platform::Query& query, const QString& itemKey);

// True when the lending exists, has no return date and belongs to the item.
bool isOpenLendingOf(platform::Query& query, const QString& lendingKey, const QString& itemKey);

} // namespace lending
