#include "ScanSaves.h"

#include "LendingRules.h"
#include "LinU.h"
#include "LoutU.h"
#include "framework/BaseToolU.h"
#include "platform/data/SqlQuote.h"
#include "platform/gui/Form.h"
#include "platform/os/Clock.h"

using namespace Qt::StringLiterals;

namespace lending {

QString scannedItemStatement(const QString& number) {
    return u"select * from base_book where status = 1 and ono = "_s + platform::sqlQuoted(number) +
           u" order by oid"_s;
}

QList<ScannedItem> findScannedItems(platform::Query& query, const QString& number) {
    query.close();
    query.setSql(scannedItemStatement(number));
    query.open();
    QList<ScannedItem> items;
    for (query.first(); !query.eof(); query.next()) {
        ScannedItem item;
        item.oid = query.fieldByName(u"oid"_s).asInteger();
        item.number = query.fieldByName(u"ono"_s).asString();
        item.name = query.fieldByName(u"onm"_s).asString();
        item.borrower = query.fieldByName(u"usr"_s).asString();
        item.loanDays = query.fieldByName(u"days"_s).asInteger();
        items.append(item);
    }
    return items;
}

OpenLending readOpenLending(platform::Query& query, qint64 item) {
    OpenLending lending;
    lending.key = openLendingKey(query, QString::number(item));
    if (lending.key.isEmpty())
        return lending;
    // openLendingKey left the query on that lending.
    lending.borrower = query.fieldByName(u"usr"_s).asString();
    lending.lentOn = query.fieldByName(u"fromdt"_s).asDateTime().date();
    if (!query.fieldByName(u"todt"_s).isNull())
        lending.latestReturn = query.fieldByName(u"todt"_s).asDateTime().date();
    return lending;
}

namespace {

// The form's own show step, as showing it would run it; then fill, the user's part; then its
// save, as "保存" runs it. True when the form ended with SavedResult.
template <class T>
bool saveUnshown(QWidget* owner, T& form, const std::function<void()>& fill = {}) {
    // Any box the form shows is placed over the desk.
    form.setGeometry(owner->window()->geometry());
    if (!platform::guarded(owner, [&form] { form.FormShow(); }))
        return false;
    if (fill)
        fill();
    return platform::guarded(owner, [&form] { form.btnSave->Click(); }) &&
           form.result() == framework::SavedResult;
}

} // namespace

bool lendThroughForm(QWidget* owner, const ScannedItem& item, const QString& quickFilter,
                     const QString& borrower) {
    auto form = platform::createForm<TfrmLout>(owner);
    form->setWindowTitle(item.name + u" - 借出"_s);
    form->bookid->setValue(item.oid);
    form->LoanDays = item.loanDays;
    // After LoanDays: setting the lend date proposes the latest return date.
    form->fromdt->setDate(platform::clock().today());
    form->RecordKey = u"0"_s;
    return saveUnshown(owner, *form, [&form, &quickFilter, &borrower] {
        form->edtPy->setText(quickFilter); // the same narrowing the user saw at the desk
        form->usr->setText(borrower);
    });
}

bool returnThroughForm(QWidget* owner, const ScannedItem& item, const QString& lendingKey) {
    auto form = platform::createForm<TfrmLin>(owner);
    form->setWindowTitle(item.name + u" - 归还"_s);
    form->bookid->setValue(item.oid);
    form->RecordKey = lendingKey;
    return saveUnshown(owner, *form);
}

} // namespace lending
