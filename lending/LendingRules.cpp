/*
 * Implements the shared lending checks and messages. Each query helper closes the query passed in,
 * gives it new SQL and leaves it open on its result, so a caller reusing one query must read what
 * it needs before the next helper runs.
 */
#include "LendingRules.h"

#include "framework/TypedDate.h"
#include "platform/data/DateConv.h"

using namespace Qt::StringLiterals;

namespace lending {

// A 14-day period on a valid lend date gives the lend date plus 14, unless the sum is invalid or
// passes framework::lastTypedDate(), which gives an empty date.
std::optional<QDate> latestReturnDate(const QDate& lendDate, qint64 loanDays) {
    if (loanDays <= 0)
        return std::nullopt;
    if (!lendDate.isValid())
        return QDate();
    const QDate latest = lendDate.addDays(loanDays);
    return latest.isValid() && latest <= framework::lastTypedDate() ? latest : QDate();
}

QString returnBeforeLendMessage(const QDate& lendDate) {
    return u"归还日期不能早于借出日期（"_s + platform::formatDate(lendDate) + u"）！"_s;
}

QDate lendDateOf(platform::Query& query, const QString& lendingKey) {
    query.close();
    query.setSql(u"select * from bill_lend where oid = "_s + lendingKey);
    query.open();
    if (query.recordCount() == 0)
        return {};
    // Only the first matching row is read, and a null fromdt gives an empty date.
    query.first();
    const platform::Field lent = query.fieldByName(u"fromdt"_s);
    return lent.isNull() ? QDate() : lent.asDateTime().date();
}

QString alreadyLentMessage(const QString& itemName) {
    return u"【"_s + itemName + u"】已经借出！"_s;
}

QString notLentMessage(const QString& itemName) {
    return u"【"_s + itemName + u"】尚未借出！"_s;
}

QString noOpenLendingMessage(const QString& itemName) {
    return u"【"_s + itemName + u"】的借出记录不存在，无法归还。"_s;
}

QString openLendingKey(platform::Query& query, const QString& itemKey) {
    query.close();
    query.setSql(u"select * from bill_lend where backdt is null and bookid = "_s + itemKey);
    query.open();
    if (query.recordCount() == 0)
        return {};
    query.first();
    return query.fieldByName(u"oid"_s).asString();
}

ItemState readItemState(platform::Query& query, const QString& itemKey) {
    ItemState state;
    // The open lending is looked up first because the same query is then reopened on the item row.
    state.openLending = openLendingKey(query, itemKey);
    query.close();
    query.setSql(u"select * from base_book where oid = "_s + itemKey);
    query.open();
    // A missing item keeps exists false but still carries its open lending key, if there is one.
    if (query.recordCount() == 0)
        return state;
    query.first();
    state.exists = true;
    state.name = query.fieldByName(u"onm"_s).asString();
    state.borrower = query.fieldByName(u"usr"_s).asString();
    return state;
}

bool isOpenLendingOf(platform::Query& query, const QString& lendingKey, const QString& itemKey) {
    query.close();
    query.setSql(u"select * from bill_lend where oid = "_s + lendingKey);
    query.open();
    if (query.recordCount() == 0)
        return false;
    query.first();
    return query.fieldByName(u"backdt"_s).isNull() &&
           query.fieldByName(u"bookid"_s).asString() == itemKey;
}

} // namespace lending
