/*
 * Builds the pieces that the lending-record lists share, and the item-history list that uses them.
 * lendingFields gives the declared columns, makeBrowseOnly hides the editing controls, filterGrid
 * puts a grid layout on the filter panel, and addDateRange fills that grid with caption-over-boxes
 * groups. The anonymous helpers create, name and register each control. TfrmLio's constructor must
 * call filterGrid before addDateRange, because addDateRange takes its grid back from pnlFilter's
 * layout. FormCreate names the table, the view and the sort order after the base setup has run.
 */
#include "LioU.h"

#include "framework/McxControl.h"

#include <QGridLayout>

using namespace Qt::StringLiterals;
using framework::TMcxDateEdit;
using framework::TMLabel;
using platform::FieldDef;
using platform::FieldKind;

namespace lending {

namespace {

// Length given to every text column the lists declare: usr, rem1, rem2 and, with the item, ono and
// onm.
constexpr int ShortText = 255;
constexpr int DateBoxWidth = 130;

// Creates a T under `parent` and sets its object name before handing it to form.registerControl.
// The result is whatever registerControl returns.
template <class T> T* make(platform::Form& form, QWidget* parent, const QString& name) {
    auto* control = new T(parent);
    control->setObjectName(name);
    return form.registerControl(control);
}

// FilterTag marks the box as a filter; MFld names the column it restricts, and MFromTo names which
// end of the range it bounds ("From" or "To").
TMcxDateEdit* dateFilter(framework::TfrmBaseList& list, const QString& name, const QString& field,
                         const QString& fromTo) {
    auto* box = make<TMcxDateEdit>(list, list.pnlFilter, name);
    box->setTag(framework::FilterTag);
    box->MFld = field;
    box->MFromTo = fromTo;
    box->setFixedWidth(DateBoxWidth);
    return box;
}

} // namespace

// The ten bill_lend columns always come first and the item's columns are appended after them, so
// withItem false gives 10 fields and true gives 12.
std::vector<FieldDef> lendingFields(bool withItem) {
    std::vector<FieldDef> fields = {
        {u"oid"_s, FieldKind::AutoNumber, 0},    {u"bookid"_s, FieldKind::Integer, 0},
        {u"usr"_s, FieldKind::Text, ShortText},  {u"fromdt"_s, FieldKind::DateTime, 0},
        {u"todt"_s, FieldKind::DateTime, 0},     {u"backdt"_s, FieldKind::DateTime, 0},
        {u"rem1"_s, FieldKind::Text, ShortText}, {u"rem2"_s, FieldKind::Text, ShortText},
        {u"odt1"_s, FieldKind::DateTime, 0},     {u"odt2"_s, FieldKind::DateTime, 0},
    };
    if (withItem) {
        fields.push_back({u"ono"_s, FieldKind::Text, ShortText});
        fields.push_back({u"onm"_s, FieldKind::Text, ShortText});
    }
    return fields;
}

void makeBrowseOnly(framework::TfrmBaseList& list) {
    list.btnNew->hide();
    list.btnEdit->hide();
    list.btnDelete->hide();
    list.cbStatus->hide();
}

// A layout constructed with pnlFilter as its parent becomes the panel's layout, which is what
// addDateRange reads back. Call this once per list, before any addDateRange.
QGridLayout* filterGrid(framework::TfrmBaseList& list) {
    auto* grid = new QGridLayout(list.pnlFilter);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    return grid;
}

DateRange addDateRange(framework::TfrmBaseList& list, int column, const QString& fromName,
                       const QString& toName, const QString& field, const QString& caption) {
    // Relies on filterGrid having installed a QGridLayout on pnlFilter.
    auto* grid = static_cast<QGridLayout*>(list.pnlFilter->layout());
    DateRange range;
    // Label names are derived from the box names, so "McxDateEdit1" gives a caption named
    // "lblMcxDateEdit1".
    range.caption = make<TMLabel>(list, list.pnlFilter, u"lbl"_s + fromName);
    range.caption->setText(caption);
    range.from = dateFilter(list, fromName, field, u"From"_s);
    range.tilde = make<TMLabel>(list, list.pnlFilter, u"lbl"_s + toName);
    range.tilde->setText(u"~"_s);
    range.to = dateFilter(list, toName, field, u"To"_s);
    // The caption leads to the From box and the "~" leads to the To box.
    range.caption->setFocusControl(range.from);
    range.tilde->setFocusControl(range.to);
    // "~" alone says nothing to a screen reader: the upper end is named after its range.
    framework::setAccessibleNameOf(range.to, caption + u" 至"_s);

    // Row 0 holds the caption across DateRangeColumns (3) columns; row 1 holds from, "~" and to.
    // Starting at column 0, the group fills columns 0–2 and column 3 becomes a 16-pixel gap.
    grid->addWidget(range.caption, 0, column, 1, DateRangeColumns);
    grid->addWidget(range.from, 1, column);
    grid->addWidget(range.tilde, 1, column + 1);
    grid->addWidget(range.to, 1, column + 2);
    // A little room before the next group.
    grid->setColumnMinimumWidth(column + DateRangeColumns, 16);
    return range;
}

} // namespace lending

// Hides the editing controls and declares the ten bill_lend columns (no item columns) before the
// filter panel is built.
TfrmLio::TfrmLio(QWidget* owner) : TfrmBaseList(owner) {
    lending::makeBrowseOnly(*this);
    ADOQueryMain.setDeclaredFields(lending::lendingFields(false));

    QGridLayout* grid = lending::filterGrid(*this);
    // A hidden bookid filter that the caller fills with the item's key.
    edtbookid = add<framework::TMcxspinedit>(u"edtbookid"_s, pnlFilter);
    edtbookid->setTag(framework::FilterTag);
    edtbookid->MFld = u"bookid"_s;
    edtbookid->setAccessibleName(u"编号"_s);
    edtbookid->hide();
    // The first range takes columns 0–2 with its gap at 3; the second starts at DateRangeColumns +
    // 1 = 4, taking columns 4–6 with its gap at 7.
    fromdtRange = lending::addDateRange(*this, 0, u"McxDateEdit1"_s, u"McxDateEdit2"_s, u"fromdt"_s,
                                        u"借出时间"_s);
    backdtRange = lending::addDateRange(*this, lending::DateRangeColumns + 1, u"McxDateEdit3"_s,
                                        u"McxDateEdit4"_s, u"backdt"_s, u"实际归还时间"_s);
    // Column 2 × (3 + 1) = 8, just past the second gap, absorbs the spare width, so both groups
    // stay packed at the left.
    grid->setColumnStretch(2 * (lending::DateRangeColumns + 1), 1);

    // Each column is bound by field name to one of the declared fields.
    grdMain->addColumn(u"usr"_s, u"借出人"_s, 120);
    grdMain->addColumn(u"fromdt"_s, u"借出时间"_s, 120);
    grdMain->addColumn(u"todt"_s, u"最迟归还时间"_s, 120);
    grdMain->addColumn(u"backdt"_s, u"实际归还时间"_s, 120);
    grdMain->addColumn(u"rem1"_s, u"借出说明"_s, 200);
    grdMain->addColumn(u"rem2"_s, u"归还说明"_s, 200);
    grdMain->addColumn(u"odt1"_s, u"借出操作时间"_s, 200);
    grdMain->addColumn(u"odt2"_s, u"归还操作时间"_s, 200);
}

// The base setup runs first; the table, view and newest-first order by fromdt are set after it.
void TfrmLio::FormCreate() {
    TfrmBaseList::FormCreate();
    TableName = u"bill_lend"_s;
    ViewName = u"bill_lend"_s;
    OrderText = u" order by fromdt desc"_s;
}
