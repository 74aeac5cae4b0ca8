/*
 * Renewal form. The constructor binds ADOQueryRenew to the main connection and the grid to that
 * query. FormCreate sets bill_renew as the table and view, with RecordKey "0". FormShow reads the
 * lending through the shared query: it keeps the lend date, shows the current todt, proposes a new
 * date, stamps the opening time and lists earlier renewals by lendid. Saving checks that the new
 * date is after the lend date, then calls save_.run with a refusal check, writeLending to move
 * bill_lend.todt, and Write for the bill_renew row. done asks save_.hold before letting the form
 * close.
 */
#include "RenewU.h"

#include "LendingRules.h"
#include "framework/DataModule.h"
#include "platform/os/Clock.h"

#include <QGridLayout>

using namespace Qt::StringLiterals;
using framework::dm;

TfrmRenew::TfrmRenew(QWidget* owner) : TfrmBaseEdit(owner), ADOQueryRenew(&dm().ADOConnectionMain) {
    resize(620, 380);
    pnlMain = add<framework::TMPanel>(u"pnlMain"_s, clientArea());
    pnlMain->setBorder(false);
    clientLayout()->addWidget(pnlMain);
    auto* grid = new QGridLayout(pnlMain);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);

    lblOldtodt = add<framework::TMLabel>(u"lblOldtodt"_s, pnlMain);
    lblOldtodt->setText(u"当前最迟归还日期"_s);
    oldtodt = add<framework::TMcxDateEdit>(u"oldtodt"_s, pnlMain);
    // Only shows the value; writeLending sets it again inside the transaction.
    oldtodt->setReadOnly(true);
    lblOldtodt->setFocusControl(oldtodt);
    lblNewtodt = add<framework::TMLabel>(u"lblNewtodt"_s, pnlMain);
    lblNewtodt->setText(u"新最迟归还日期"_s);
    newtodt = add<framework::TMcxDateEdit>(u"newtodt"_s, pnlMain);
    newtodt->setShadow(true);
    newtodt->setHint(u"新最迟归还日期"_s);
    lblNewtodt->setFocusControl(newtodt);
    grid->addWidget(lblOldtodt, 0, 0);
    grid->addWidget(lblNewtodt, 0, 1);
    grid->addWidget(oldtodt, 1, 0);
    grid->addWidget(newtodt, 1, 1);

    lblRem = add<framework::TMLabel>(u"lblRem"_s, pnlMain);
    lblRem->setText(u"说明"_s);
    rem = add<framework::TMcxTextEdit>(u"rem"_s, pnlMain);
    lblRem->setFocusControl(rem);
    grid->setRowMinimumHeight(2, 28);
    grid->addWidget(lblRem, 2, 0, Qt::AlignBottom);
    grid->addWidget(rem, 3, 0, 1, 2);

    lblRenewals = add<framework::TMLabel>(u"lblRenewals"_s, pnlMain);
    lblRenewals->setText(u"续借记录"_s);
    // Created directly rather than through add, then registered by hand under the type name
    // "TcxGrid".
    grdRenew = new platform::DataGrid(pnlMain);
    grdRenew->setObjectName(u"grdRenew"_s);
    grdRenew->setAccessibleName(u"续借记录"_s);
    grdRenew->setQuery(&ADOQueryRenew);
    grdRenew->addColumn(u"odt"_s, u"续借操作时间"_s, 150);
    grdRenew->addColumn(u"oldtodt"_s, u"原最迟归还日期"_s, 130);
    grdRenew->addColumn(u"newtodt"_s, u"新最迟归还日期"_s, 130);
    grdRenew->addColumn(u"rem"_s, u"续借说明"_s, 150);
    registerComponent(grdRenew, u"TcxGrid"_s);
    grid->setRowMinimumHeight(4, 28);
    grid->addWidget(lblRenewals, 4, 0, Qt::AlignBottom);
    grid->addWidget(grdRenew, 5, 0, 1, 2);
    grid->setRowStretch(5, 1);

    odt = add<framework::TMcxDateEdit>(u"odt"_s, pnlMain);
    odt->setHint(u"续借操作时间"_s);
    odt->hide();
    lendid = add<framework::TMcxspinedit>(u"lendid"_s, pnlMain);
    lendid->setHint(u"续借的借出记录"_s);
    lendid->hide();

    setTabOrder(newtodt, rem);
    setTabOrder(rem, grdRenew);
}

void TfrmRenew::FormCreate() {
    TfrmBaseEdit::FormCreate();
    TableName = u"bill_renew"_s;
    ViewName = u"bill_renew"_s;
    // Key "0": per FormShow, the base load finds no record, so the form starts as a new renewal.
    RecordKey = u"0"_s;
}

// With today T and loanDays 14: a current latest date of T+5 gives T+19, and T−3 (already overdue)
// or no date gives T+14. A loanDays of 0 or less gives an invalid date, which leaves newtodt
// empty.
QDate TfrmRenew::proposedDate(const QDate& today, const QDate& currentLatest, qint64 loanDays) {
    if (loanDays <= 0)
        return {};
    const QDate from = currentLatest.isValid() && currentLatest > today ? currentLatest : today;
    return from.addDays(loanDays);
}

QString TfrmRenew::notAfterLendDateMessage() {
    return u"新最迟归还日期必须晚于借出日期！"_s;
}

QString TfrmRenew::noOpenLendingMessage(const QString& itemName) {
    return u"【"_s + itemName + u"】的借出记录不存在，无法续借。"_s;
}

void TfrmRenew::FormShow() {
    TfrmBaseEdit::FormShow(); // a new renewal: loads nothing
    platform::Query& share = dm().ADOQueryShare;
    share.close();
    share.setSql(u"select * from bill_lend where oid = "_s + lendid->text());
    share.open();
    // If the lending is missing, lendDate_ stays invalid, which skips the lend-date check at
    // saving, and oldtodt is empty.
    const bool found = share.recordCount() > 0;
    lendDate_ = found ? share.fieldByName(u"fromdt"_s).asDateTime().date() : QDate();
    const bool hasLatest = found && !share.fieldByName(u"todt"_s).isNull();
    oldtodt->setDateTime(hasLatest ? share.fieldByName(u"todt"_s).asDateTime() : QDateTime());
    // Uses the oldtodt value set on the line above.
    newtodt->setDate(proposedDate(platform::clock().today(), oldtodt->date(), LoanDays));
    odt->setDateTime(platform::clock().now());

    // Earlier renewals of this lending, oldest first.
    ADOQueryRenew.close();
    ADOQueryRenew.setSql(u"select * from bill_renew where lendid = "_s + lendid->text() +
                         u" order by odt"_s);
    ADOQueryRenew.open();
    grdRenew->reload();
    newtodt->setFocus();
}

void TfrmRenew::btnSaveClick() {
    if (!CheckRequired())
        return;
    // The new date must be strictly later than the lend date: a date equal to the lend date is
    // refused, and focus goes back to newtodt.
    if (lendDate_.isValid() && newtodt->date() <= lendDate_) {
        platform::ui().information(this, notAfterLendDateMessage());
        newtodt->setFocus();
        return;
    }
    save_.run(
        *this, dm().ADOConnectionMain, bookid.toLongLong(), [this] { return lendingRefusal(); },
        [this] { writeLending(); }, [this] { Write(); });
}

// Refuses with the not-lent message when the item has no borrower or when lendid is not the item's
// open lending. An empty result lets the save go on.
QString TfrmRenew::lendingRefusal() {
    // The item may have been returned since this form opened, by another copy of the program.
    platform::Query& share = dm().ADOQueryShare;
    const lending::ItemState item = lending::readItemState(share, bookid);
    if (item.borrower.isEmpty() || !lending::isOpenLendingOf(share, lendid->text(), bookid))
        return lending::notLentMessage(item.name);
    return {};
}

// Reads todt again inside the transaction, so the renewal records the date actually being replaced
// even if it changed after FormShow. The new todt is the chosen date at midnight.
void TfrmRenew::writeLending() {
    platform::Query& share = dm().ADOQueryShare;
    share.close();
    share.setSql(u"select * from bill_lend where oid = "_s + lendid->text());
    share.open();
    // The renewal records the date it replaces as it is now, inside the transaction.
    const platform::Field todt = share.fieldByName(u"todt"_s);
    oldtodt->setDateTime(todt.isNull() ? QDateTime() : todt.asDateTime());
    share.edit();
    share.fieldByName(u"todt"_s).setAsDateTime(newtodt->date().startOfDay());
    share.post();
}

// When save_.hold returns true, the close request is swallowed and the form stays open.
void TfrmRenew::done(int result) {
    if (!save_.hold(result))
        TfrmBaseEdit::done(result);
}
