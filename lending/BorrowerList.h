#pragma once

#include "platform/data/Database.h"

#include <QString>
#include <QStringList>

// The borrower lists of the catalogue's filter and of the lend-out form: the first 200 people in
// name order, narrowed by a quick-filter text that a name or its pinyin contains.
namespace lending {

inline constexpr int BorrowerListLimit = 200;

// "select top 200 * from base_usr where 1=1", the quick-filter condition when the text is not
// empty, then " order by usr". The text goes through the quoting helper, so a quote in it is
// searched for rather than ending the literal.
QString borrowerStatement(const QString& quickFilter);

// Closes the query, opens it on the borrower statement and returns the names in the order read.
QStringList readBorrowers(platform::Query& query, const QString& quickFilter);

} // namespace lending
