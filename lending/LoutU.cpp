/*
 * Lending form for one item. The constructor lays out the borrower picker with its quick filter,
 * the lend and latest-return dates, the note, and the hidden odt1 and bookid, then connects two
 * change handlers. FormShow stamps the opening time and loads the borrowers. Typing in edtPy
 * reloads the borrower list, and changing fromdt recomputes todt. Saving runs the required check,
 * then the overdue confirmation, then save_.run with three callbacks: a refusal check, writeItem
 * on base_book, and Write for the bill_lend row. done asks save_.hold before letting the form
 * close.
 */
#include "LoutU.h"

#include "BorrowerList.h"
#include "LendingRules.h"
#include "OverdueWarning.h"
#include "framework/DataModule.h"
#include "platform/os/Clock.h"

#include <QGridLayout>

using namespace Qt::StringLiterals;
using framework::dm;

TfrmLout::TfrmLout(QWidget* owner) : TfrmBaseEdit(owner) {
    resize(460, 300);
    pnlMain = add<framework::TMPanel>(u"pnlMain"_s, clientArea());
    pnlMain->setBorder(false);
    clientLayout()->addWidget(pnlMain);
    auto* grid = new QGridLayout(pnlMain);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);

    // The borrower label with the quick filter beside it, then the list.
    lblUsr = add<framework::TMLabel>(u"lblUsr"_s, pnlMain);
    lblUsr->setText(u"借出人"_s);
    usr = add<framework::TMcxComboBox>(u"usr"_s, pnlMain);
    usr->setFixedList(true);
    usr->setDropDownRows(16);
    lblUsr->setFocusControl(usr);
    usr->setShadow(true);
    usr->setHint(u"借出人"_s);
    edtPy = add<framework::TMcxTextEdit>(u"edtPy"_s, pnlMain);
    edtPy->setTag(framework::UnboundTag);
    edtPy->setHint(u"借出人快速筛选"_s);
    edtPy->setPlaceholderText(u"借出人快速筛选"_s);
    grid->addWidget(lblUsr, 0, 0);
    grid->addWidget(edtPy, 0, 1);
    // The label and the quick filter share row 0; the borrower box spans both columns in row 1.
    grid->addWidget(usr, 1, 0, 1, 2);

    // Lend date and latest return date side by side.
    lblFromdt = add<framework::TMLabel>(u"lblFromdt"_s, pnlMain);
    lblFromdt->setText(u"借出日期"_s);
    fromdt = add<framework::TMcxDateEdit>(u"fromdt"_s, pnlMain);
    lblFromdt->setFocusControl(fromdt);
    fromdt->setShadow(true);
    fromdt->setHint(u"借出日期"_s);
    lblTodt = add<framework::TMLabel>(u"lblTodt"_s, pnlMain);
    lblTodt->setText(u"最迟归还日期"_s);
    todt = add<framework::TMcxDateEdit>(u"todt"_s, pnlMain);
    lblTodt->setFocusControl(todt);
    todt->setHint(u"最迟归还日期"_s);
    grid->addWidget(lblFromdt, 2, 0);
    grid->addWidget(lblTodt, 2, 1);
    grid->addWidget(fromdt, 3, 0);
    grid->addWidget(todt, 3, 1);

    lblRem1 = add<framework::TMLabel>(u"lblRem1"_s, pnlMain);
    lblRem1->setText(u"说明"_s);
    rem1 = add<framework::TMcxTextEdit>(u"rem1"_s, pnlMain);
    lblRem1->setFocusControl(rem1);
    grid->addWidget(lblRem1, 4, 0);
    grid->addWidget(rem1, 5, 0, 1, 2);
    // Row 6 is empty and takes the spare height, so the fields stay at the top. Label rows 2 and 4
    // get at least 28 pixels to set the groups apart.
    grid->setRowStretch(6, 1);
    for (int row : {2, 4})
        grid->setRowMinimumHeight(row, 28);

    odt1 = add<framework::TMcxDateEdit>(u"odt1"_s, pnlMain);
    odt1->setHint(u"借出操作时间"_s);
    odt1->hide();
    bookid = add<framework::TMcxspinedit>(u"bookid"_s, pnlMain);
    bookid->setHint(u"借出物品"_s);
    bookid->hide();

    // Tab order: borrower, quick filter, lend date, latest return date, note.
    setTabOrder(usr, edtPy);
    setTabOrder(edtPy, fromdt);
    setTabOrder(fromdt, todt);
    setTabOrder(todt, rem1);

    // Each edit of the filter text reloads the borrower list; each change of the lend date reruns
    // the latest-return-date rule.
    platform::bindEvent(edtPy, &framework::TMcxTextEdit::changed, this,
                        [this] { edtPyPropertiesChange(); });
    platform::bindEvent(fromdt, &framework::TMcxDateEdit::changed, this,
                        [this] { fromdtPropertiesChange(); });
}

void TfrmLout::FormCreate() {
    TfrmBaseEdit::FormCreate();
    TableName = u"bill_lend"_s;
    ViewName = u"bill_lend"_s;
}

void TfrmLout::FormShow() {
    TfrmBaseEdit::FormShow();
    // Set after the base FormShow's load, so the value stamped here is the one that stays.
    odt1->setDateTime(platform::clock().now());
    LoadBorrowers();
    usr->setFocus();
}

void TfrmLout::edtPyPropertiesChange() {
    LoadBorrowers();
}

void TfrmLout::fromdtPropertiesChange() {
    // An empty result leaves todt as it was. This is why LoanDays must be set before the lend
    // date: a change made while LoanDays is still 0 proposes nothing.
    if (const auto latest = lending::latestReturnDate(fromdt->date(), LoanDays))
        todt->setDate(*latest);
}

// Clears the list and reloads it with the names matching the filter text. With no match, the index
// is -1 and usr->text() is empty.
void TfrmLout::LoadBorrowers() {
    usr->clear();
    const QStringList names = lending::readBorrowers(ADOQueryComboBox, edtPy->text());
    usr->addItems(names);
    usr->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

void TfrmLout::btnSaveClick() {
    // Nothing is written until save_.run. A failed required check, or the answer 否 to the warning,
    // just returns.
    if (!CheckRequired())
        return;
    if (!lending::confirmLending(this, dm().ADOConnectionMain, usr->text()))
        return; // 否: nothing written, the form stays open
    // The callbacks in order: why the save is refused (empty means go on), the base_book update,
    // then the bill_lend row.
    save_.run(
        *this, dm().ADOConnectionMain, [this] { return itemRefusal(); }, [this] { writeItem(); },
        [this] { Write(); });
}

// Lets the save go on only when the item row exists, has no borrower and has no open lending. In
// every other case, including a missing item row, it returns the already-lent message.
QString TfrmLout::itemRefusal() {
    // Another copy of the program may have lent the item since this form opened.
    const lending::ItemState item = lending::readItemState(dm().ADOQueryShare, bookid->text());
    if (item.exists && item.borrower.isEmpty() && item.openLending.isEmpty())
        return {};
    return lending::alreadyLentMessage(item.name);
}

// Reopens the shared query on the item's base_book row and records the borrower and the lend date
// at midnight.
void TfrmLout::writeItem() {
    platform::Query& share = dm().ADOQueryShare;
    share.close();
    share.setSql(u"select * from base_book where oid = "_s + bookid->text());
    share.open();
    share.edit();
    share.fieldByName(u"usr"_s).setAsString(usr->text());
    share.fieldByName(u"fromdt"_s).setAsDateTime(fromdt->date().startOfDay());
    share.post();
}

// When save_.hold returns true, the close request is swallowed and the form stays open.
void TfrmLout::done(int result) {
    if (!save_.hold(result))
        TfrmBaseEdit::done(result);
}
