#include "OverdueWarning.h"

#include "NewerSchema.h"
#include "platform/data/SqlQuote.h"
#include "platform/gui/Ui.h"

using namespace Qt::StringLiterals;

namespace lending {

int overdueCount(platform::Connection& connection, const QString& borrower) {
    return platform::countRows(connection, u"select * from v_bill_lend_over where usr = "_s +
                                               platform::sqlQuoted(borrower));
}

QString overdueWarningText(const QString& borrower, int count) {
    return u"【"_s + borrower + u"】有"_s + QString::number(count) + u"件超期未还，仍然借出吗？"_s;
}

bool confirmLending(QWidget* parent, platform::Connection& connection, const QString& borrower) {
    if (!renewalsEnabled())
        return true;
    const int count = overdueCount(connection, borrower);
    // 否 by default: at the scan desk the next scan's Enter may reach this box first.
    return count == 0 ||
           platform::ui().confirmNoByDefault(parent, overdueWarningText(borrower, count));
}

} // namespace lending
