#pragma once

#include "platform/data/Database.h"

#include <QDate>
#include <QList>
#include <QString>

class QWidget;

// What the scan desk needs of the catalogue and of the lend-out and return forms: the items a
// scanned number names, the lending an item is out on, and the two saves. There is one way to
// lend and one to return: the saves run the lend-out form's and the return form's own save,
// on a form prepared as the catalogue prepares it and never shown, so every check, refusal,
// warning and stamp of those forms applies here too.
namespace lending {

// An item of base_book as the desk shows it.
struct ScannedItem {
    qint64 oid = 0;
    QString number;   // ono
    QString name;     // onm
    QString borrower; // usr; empty when the item is available
    qint64 loanDays = 0;
};

// The statement that finds the items in use whose number is exactly the text, in key order.
QString scannedItemStatement(const QString& number);
// The items in use whose number is exactly the text, in key order.
QList<ScannedItem> findScannedItems(platform::Query& query, const QString& number);

// The open lending of a lent item as the desk shows it; key empty when there is none.
struct OpenLending {
    QString key;
    QString borrower;
    QDate lentOn;
    QDate latestReturn; // invalid when the lending has none
};
OpenLending readOpenLending(platform::Query& query, qint64 item);

// Lends the item to the borrower through the lend-out form's save: the form is made as the
// catalogue makes it (owner, caption, bookid, LoanDays, today as lend date, a new record), its
// show step runs, the quick filter takes the text the user typed at the desk and the borrower
// is chosen from the list it gives. Anything the form tells the user, it tells here; an error
// goes to the default error box over the owner. True when the lending was saved.
bool lendThroughForm(QWidget* owner, const ScannedItem& item, const QString& quickFilter,
                     const QString& borrower);

// Takes the item back through the return form's save, on its open lending, with today's date.
bool returnThroughForm(QWidget* owner, const ScannedItem& item, const QString& lendingKey);

} // namespace lending
