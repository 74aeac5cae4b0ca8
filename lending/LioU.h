#pragma once

#include "framework/BaseListU.h"
#include "framework/MLabel.h"
#include "framework/McxDateEdit.h"
#include "framework/Mcxspinedit.h"
#include "platform/data/Database.h"

#include <QString>
#include <vector>

class QGridLayout;

// What the three lending-record lists (an item's history, a person's records, the overdue
// list) share: they only browse, read the same declared columns and filter on date ranges.
namespace lending {

// The columns a lending-record list declares on its main query: the ten of bill_lend, and
// with withItem the item's number and name that the two views add. A source that lacks one,
// or delivers it with another kind, makes the list fail to open.
std::vector<platform::FieldDef> lendingFields(bool withItem);

// Hides new, edit, delete and the status box: the list only browses, a double-click does
// nothing and the statement gets no status condition.
void makeBrowseOnly(framework::TfrmBaseList& list);

// The filter panel's layout: groups of a caption above its boxes, side by side from the left.
QGridLayout* filterGrid(framework::TfrmBaseList& list);

// One date range filter on column `field`: the caption above the "From" box, a "~" label
// between it and the "To" box. Registered in that order; laid out from grid column `column`.
struct DateRange {
    framework::TMLabel* caption;
    framework::TMcxDateEdit* from;
    framework::TMLabel* tilde;
    framework::TMcxDateEdit* to;
};
DateRange addDateRange(framework::TfrmBaseList& list, int column, const QString& fromName,
                       const QString& toName, const QString& field, const QString& caption);

// Grid columns to place the next group at after a date range.
inline constexpr int DateRangeColumns = 3;

} // namespace lending

// The lending history of one item, newest first. The caller puts the item's key into the
// hidden edtbookid; a key of 0 lists the lendings of every item.
class TfrmLio : public framework::TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmLio(QWidget* owner = nullptr);

    framework::TMcxspinedit* edtbookid; // hidden: filled by the caller
    lending::DateRange fromdtRange;     // McxDateEdit1 ~ McxDateEdit2, "借出时间"
    lending::DateRange backdtRange;     // McxDateEdit3 ~ McxDateEdit4, "实际归还时间"

    void FormCreate() override;
};
