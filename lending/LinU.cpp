/*
 * Implements the return form. It edits the bill_lend row being closed, stamps the return date and
 * time, and clears the item's borrower, with both writes in one LendingSave run. The dialog's
 * ending passes through done, so the save can hold it back until the commit.
 */
#include "LinU.h"

#include "LendingRules.h"
#include "framework/DataModule.h"
#include "platform/gui/Ui.h"
#include "platform/os/Clock.h"

#include <QGridLayout>

using namespace Qt::StringLiterals;
using framework::dm;

TfrmLin::TfrmLin(QWidget* owner) : TfrmBaseEdit(owner) {
    resize(420, 230);
    pnlMain = add<framework::TMPanel>(u"pnlMain"_s, clientArea());
    pnlMain->setBorder(false);
    clientLayout()->addWidget(pnlMain);
    auto* grid = new QGridLayout(pnlMain);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setVerticalSpacing(4);

    lblBackdt = add<framework::TMLabel>(u"lblBackdt"_s, pnlMain);
    lblBackdt->setText(u"归还日期"_s);
    backdt = add<framework::TMcxDateEdit>(u"backdt"_s, pnlMain);
    lblBackdt->setFocusControl(backdt);
    backdt->setShadow(true);
    backdt->setHint(u"归还日期"_s);
    grid->addWidget(lblBackdt, 0, 0);
    grid->addWidget(backdt, 1, 0);

    lblRem2 = add<framework::TMLabel>(u"lblRem2"_s, pnlMain);
    lblRem2->setText(u"说明"_s);
    rem2 = add<framework::TMcxTextEdit>(u"rem2"_s, pnlMain);
    lblRem2->setFocusControl(rem2);
    grid->setRowMinimumHeight(2, 28);
    grid->addWidget(lblRem2, 2, 0, Qt::AlignBottom);
    grid->addWidget(rem2, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);

    // odt2 and bookid are hidden fields: the return time is stamped in FormShow, and bookid
    // carries the item key that the refusal and the item write use.
    odt2 = add<framework::TMcxDateEdit>(u"odt2"_s, pnlMain);
    odt2->setHint(u"归还操作时间"_s);
    odt2->hide();
    bookid = add<framework::TMcxspinedit>(u"bookid"_s, pnlMain);
    bookid->setHint(u"归还物品"_s);
    bookid->hide();

    setTabOrder(backdt, rem2);
}

void TfrmLin::FormCreate() {
    TfrmBaseEdit::FormCreate();
    TableName = u"bill_lend"_s;
    ViewName = u"bill_lend"_s;
}

void TfrmLin::FormShow() {
    TfrmBaseEdit::FormShow();
    odt2->setDateTime(platform::clock().now());
    backdt->setDate(platform::clock().today());
    backdt->setFocus();
}

void TfrmLin::btnSaveClick() {
    // Checks run in order: required fields, then the return date against the lend date, then the
    // recheck inside run under the lock.
    if (!CheckRequired())
        return;
    // A return before the lending began would put the item back before it went out.
    const QDate lent = lending::lendDateOf(dm().ADOQueryShare, RecordKey);
    // When the lend date cannot be read, this check is skipped rather than refusing.
    if (lent.isValid() && backdt->date() < lent) {
        platform::ui().information(this, lending::returnBeforeLendMessage(lent));
        backdt->setFocus();
        return;
    }
    save_.run(
        *this, dm().ADOConnectionMain, [this] { return itemRefusal(); }, [this] { writeItem(); },
        [this] { Write(); });
}

QString TfrmLin::itemRefusal() {
    // Another copy of the program may have taken the item back since this form opened.
    platform::Query& share = dm().ADOQueryShare;
    // The save is accepted only when the item still has a borrower and RecordKey is its open
    // lending. Otherwise the refusal names the item, and that name is empty if the item row is
    // gone.
    const QString item = bookid->text();
    const lending::ItemState state = lending::readItemState(share, item);
    if (!state.borrower.isEmpty() && lending::isOpenLendingOf(share, RecordKey, item))
        return {};
    return lending::notLentMessage(state.name);
}

void TfrmLin::writeItem() {
    platform::Query& share = dm().ADOQueryShare;
    // Reopens the shared query on the item row after the refusal's reads have moved it.
    share.close();
    share.setSql(u"select * from base_book where oid = "_s + bookid->text());
    share.open();
    share.edit();
    share.fieldByName(u"usr"_s).setAsString(u""_s); // a zero-length text, not null
    share.fieldByName(u"fromdt"_s).setNull();
    share.post();
}

void TfrmLin::done(int result) {
    // hold returns false outside a save, so the base done runs as usual.
    if (!save_.hold(result))
        TfrmBaseEdit::done(result);
}
