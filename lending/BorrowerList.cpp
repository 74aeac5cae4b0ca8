/*
 * Builds and runs the borrower query behind the catalogue's filter and the lend-out form: at most
 * BorrowerListLimit names from base_usr in name order, narrowed by the quick-filter text.
 */
#include "BorrowerList.h"

#include "platform/data/SqlQuote.h"

using namespace Qt::StringLiterals;

namespace lending {

QString borrowerStatement(const QString& quickFilter) {
    // The constant where 1=1 lets the filter condition be appended with a plain and.
    QString statement = u"select top %1 * from base_usr where 1=1"_s.arg(BorrowerListLimit);
    if (!quickFilter.isEmpty()) {
        const QString body = platform::sqlLikeBody(quickFilter);
        statement += u" and usr like '%"_s + body + u"%' or py like '%"_s + body + u"%'"_s;
    }
    return statement + u" order by usr"_s;
}

QStringList readBorrowers(platform::Query& query, const QString& quickFilter) {
    query.close();
    query.setSql(borrowerStatement(quickFilter));
    query.open();
    QStringList names;
    names.reserve(query.recordCount());
    for (query.first(); !query.eof(); query.next())
        names.append(query.fieldByName(u"usr"_s).asString());
    return names;
}

} // namespace lending
