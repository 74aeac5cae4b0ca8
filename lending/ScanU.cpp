/*
 * Runs a keyboard-only lending desk as a small state machine over Step. A number from edtScan is
 * looked up with findScannedItems. The desk then moves to a pick among items sharing that number,
 * to a borrower choice for an available item, or to a return confirmation for a lent one. Enter
 * and Esc arrive through keyPressEvent; enter() routes Enter to the handler for step_, showStep
 * sets what is visible and focused for each step, and waitForScan clears item_, lending_ and
 * borrower_ and goes back to Scan. Saves go through lendThroughForm and returnThroughForm, and
 * only a true result adds a row to lstLog.
 */
#include "ScanU.h"

#include "BorrowerList.h"
#include "LendingRules.h"
#include "framework/DataModule.h"
#include "platform/os/Clock.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using framework::dm;

namespace {

// Gives yyyy-MM-dd, or the "none" text for an invalid date, which is what latestReturn holds when
// the lending has no todt.
QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : u"无"_s;
}

// The one prompt for the borrower step, used by takeItem, by the arrow keys from Lend and by a
// filter change from Lend.
QString askBorrower() {
    return u"输入借出人的姓名或拼音，回车选定；Esc 取消。"_s;
}

// One row of lstPick; the borrower is appended only for a lent item, so an available one shows
// just number and name.
QString itemLine(const lending::ScannedItem& item) {
    QString line = item.number + u"  "_s + item.name;
    if (!item.borrower.isEmpty())
        line += u"  （借出人："_s + item.borrower + u"）"_s;
    return line;
}

} // namespace

// Builds every part of the desk in one column: scan row, message, item line, pick list, borrower
// filter and list, and the log; which middle parts show is left to showStep.
TfrmScan::TfrmScan(QWidget* owner) : TfrmBaseTool(owner) {
    resize(760, 620);
    pnlMain = add<framework::TMPanel>(u"pnlMain"_s, clientArea());
    pnlMain->setBorder(false);
    clientLayout()->addWidget(pnlMain);
    auto* column = new QVBoxLayout(pnlMain);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto* scanRow = new QHBoxLayout;
    lblScan = add<framework::TMLabel>(u"lblScan"_s, pnlMain);
    edtScan = add<framework::TMcxTextEdit>(u"edtScan"_s, pnlMain);
    edtScan->setHint(u"扫码或输入编号后按回车"_s);
    edtScan->setPlaceholderText(edtScan->hint());
    QFont big = edtScan->font();
    big.setPixelSize(24);
    edtScan->setFont(big);
    scanRow->addWidget(lblScan);
    scanRow->addWidget(edtScan, 1);
    column->addLayout(scanRow);

    lblMessage = add<framework::TMLabel>(u"lblMessage"_s, pnlMain);
    lblMessage->setWordWrap(true);
    lblMessage->setFont(big);
    column->addWidget(lblMessage);
    lblItem = add<framework::TMLabel>(u"lblItem"_s, pnlMain);
    lblItem->setWordWrap(true);
    column->addWidget(lblItem);

    lstPick = new QListWidget(pnlMain);
    lstPick->setObjectName(u"lstPick"_s);
    lstPick->setAccessibleName(u"同编号的物品"_s);
    registerComponent(lstPick, u"TListBox"_s);
    column->addWidget(lstPick, 1);

    auto* borrowerRow = new QHBoxLayout;
    lblUsr = add<framework::TMLabel>(u"lblUsr"_s, pnlMain);
    lblUsr->setText(u"借出人"_s);
    edtPy = add<framework::TMcxTextEdit>(u"edtPy"_s, pnlMain);
    edtPy->setHint(u"借出人快速筛选"_s);
    edtPy->setPlaceholderText(u"借出人快速筛选（姓名或拼音）"_s);
    framework::setAccessibleNameOf(edtPy, edtPy->hint());
    borrowerRow->addWidget(lblUsr);
    borrowerRow->addWidget(edtPy, 1);
    column->addLayout(borrowerRow);
    lstUsr = new QListWidget(pnlMain);
    lstUsr->setObjectName(u"lstUsr"_s);
    lstUsr->setAccessibleName(u"借出人"_s);
    lstUsr->setFocusPolicy(Qt::NoFocus); // the arrow keys in the quick filter move in it
    registerComponent(lstUsr, u"TListBox"_s);
    column->addWidget(lstUsr, 1);

    lblLog = add<framework::TMLabel>(u"lblLog"_s, pnlMain);
    lblLog->setText(u"本次借还"_s);
    lstLog = new QTreeWidget(pnlMain);
    lstLog->setObjectName(u"lstLog"_s);
    lstLog->setRootIsDecorated(false);
    lstLog->setHeaderLabels({u"时间"_s, u"编号"_s, u"名称"_s, u"人员"_s, u"借还"_s});
    lstLog->header()->resizeSection(0, 90);
    lstLog->header()->resizeSection(1, 150);
    lstLog->header()->resizeSection(2, 240);
    lblLog->setFocusControl(lstLog);
    registerComponent(lstLog, u"TListView"_s);
    column->addWidget(lblLog);
    column->addWidget(lstLog, 2);

    // Each edit of the quick filter reloads lstUsr and, from Lend, drops back to Borrower, so a
    // changed filter must be confirmed again.
    platform::bindEvent(edtPy, &framework::TMcxTextEdit::changed, this,
                        [this] { edtPyPropertiesChange(); });
}

// Prefixes the number label with dm().ItemKind and lets the label's shortcut move the focus to
// edtScan.
void TfrmScan::FormCreate() {
    TfrmBaseTool::FormCreate();
    lblScan->setText(dm().ItemKind + u"编号"_s);
    lblScan->setFocusControl(edtScan);
}

// Each showing starts at the Scan step with a neutral message and no item held.
void TfrmScan::FormShow() {
    TfrmBaseTool::FormShow();
    waitForScan(u"请扫码或输入编号，按回车。"_s, false);
}

void TfrmScan::keyPressEvent(QKeyEvent* event) {
    // Keys the focused control did not take: Enter and Esc drive the steps, the arrow keys
    // move among the borrowers while the quick filter has the focus.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // plain ignores only KeypadModifier, so keypad Enter and arrows count, while Shift, Ctrl or
    // Alt combinations fall through to the base class.
    const int key = event->key();
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        // enter runs under platform::guarded with the desk as owner, the same wrapper the form
        // saves use.
        platform::guarded(this, [this] { enter(); });
        return;
    }
    // At the Scan step Esc is not taken here but passed on to the base class.
    if (plain && key == Qt::Key_Escape && step_ != Step::Scan) {
        event->accept();
        CancelStep();
        return;
    }
    if (plain && (key == Qt::Key_Up || key == Qt::Key_Down) &&
        (step_ == Step::Borrower || step_ == Step::Lend) && lstUsr->count() > 0) {
        event->accept();
        // Moves one row and clamps into range: with 3 people at row 2, Down gives 3, clamped to 2;
        // Up from row 0 gives -1, clamped to 0.
        const int row = lstUsr->currentRow() + (key == Qt::Key_Down ? 1 : -1);
        lstUsr->setCurrentRow(std::clamp(row, 0, lstUsr->count() - 1));
        // moved_ records the explicit choice that takeBorrower requires when the filter is empty.
        moved_ = true;
        // From Lend a move means another borrower than borrower_, so the desk returns to asking
        // instead of lending.
        if (step_ == Step::Lend)
            tell(askBorrower());
        showStep(Step::Borrower);
        return;
    }
    TfrmBaseTool::keyPressEvent(event);
}

void TfrmScan::enter() {
    // A number in the scan box is a new scan, whatever step was under way.
    if (!edtScan->text().trimmed().isEmpty()) {
        edtScanEnter();
        return;
    }
    switch (step_) {
    case Step::Scan:
        edtScan->setFocus();
        break;
    case Step::Pick:
        // picks_ and the rows of lstPick were filled in the same order in edtScanEnter, so the row
        // index names the same item.
        if (lstPick->currentRow() >= 0)
            takeItem(picks_.at(lstPick->currentRow()));
        break;
    case Step::Borrower:
        takeBorrower();
        break;
    case Step::Lend:
        lend();
        break;
    case Step::Return:
        takeBack();
        break;
    }
}

void TfrmScan::edtScanEnter() {
    const QString number = edtScan->text().trimmed();
    // The box is cleared before the lookup, so after a failed one it is already empty for the next
    // scan; an all-blank entry does nothing.
    edtScan->clear();
    if (number.isEmpty())
        return;
    // Zero, one or several matches decide the next step: a message, the item at once, or a pick.
    picks_ = lending::findScannedItems(dm().ADOQueryShare, number);
    if (picks_.isEmpty()) {
        // Falls back to the generic word for item when no item kind is set.
        const QString kind = dm().ItemKind.isEmpty() ? u"物品"_s : dm().ItemKind;
        waitForScan(u"没有编号为“%1”的在用%2。"_s.arg(number, kind), true);
    } else if (picks_.size() == 1) {
        takeItem(picks_.first());
    } else {
        lstPick->clear();
        for (const lending::ScannedItem& item : std::as_const(picks_))
            lstPick->addItem(itemLine(item));
        // The first row is preselected so a single Enter takes it.
        lstPick->setCurrentRow(0);
        lblItem->clear();
        showStep(Step::Pick);
        tell(
            u"编号“%1”有 %2 件，用方向键选择后按回车；Esc 取消。"_s.arg(number).arg(picks_.size()));
    }
}

// An item with no borrower goes to the borrower step with an empty filter; a lent item needs its
// open lending read first, and without one the desk reports it and returns to Scan.
void TfrmScan::takeItem(const lending::ScannedItem& item) {
    item_ = item;
    if (item.borrower.isEmpty()) {
        lblItem->setText(
            u"%1  【%2】  可借出，可借 %3 天"_s.arg(item.number, item.name).arg(item.loanDays));
        edtPy->clear();
        // Loading with the empty filter also resets moved_, so the first person is not taken by
        // Enter alone.
        loadBorrowers();
        showStep(Step::Borrower);
        tell(askBorrower());
        return;
    }
    // The shared query is left wherever readOpenLending leaves it; the desk keeps only the
    // returned copy in lending_.
    lending_ = lending::readOpenLending(dm().ADOQueryShare, item.oid);
    if (lending_.key.isEmpty()) {
        waitForScan(lending::noOpenLendingMessage(item.name), true);
        return;
    }
    lblItem->setText(u"%1  【%2】  借出人：%3  借出日期：%4  最迟归还日期：%5"_s.arg(
        item.number, item.name, lending_.borrower, dateText(lending_.lentOn),
        dateText(lending_.latestReturn)));
    showStep(Step::Return);
    tell(u"按回车归还；Esc 取消。"_s);
}

// Reloading resets the highlight to the first match and clears moved_; at Lend borrower_ may no
// longer be among the matches, so the step falls back to Borrower.
void TfrmScan::edtPyPropertiesChange() {
    loadBorrowers();
    if (step_ == Step::Lend) {
        tell(askBorrower());
        showStep(Step::Borrower);
    }
}

// Row 0 is highlighted when there are matches and none when the list is empty; takeBorrower reads
// a row of -1 as no match.
void TfrmScan::loadBorrowers() {
    lstUsr->clear();
    lstUsr->addItems(lending::readBorrowers(ADOQueryMain, edtPy->text()));
    lstUsr->setCurrentRow(lstUsr->count() > 0 ? 0 : -1);
    moved_ = false;
}

void TfrmScan::takeBorrower() {
    const QString typed = edtPy->text().trimmed();
    if (lstUsr->currentRow() < 0) {
        // A number scanned while the desk asked for the borrower starts over with that item.
        if (!typed.isEmpty() && !lending::findScannedItems(dm().ADOQueryShare, typed).isEmpty()) {
            edtScan->setText(typed);
            edtScanEnter();
            return;
        }
        tell(u"没有姓名或拼音含“%1”的人员。"_s.arg(typed), true);
        return;
    }
    // An empty quick filter matches everyone: the first person in name order is taken only
    // when the user moved to them, never by a stray second Enter after the scan.
    if (typed.isEmpty() && !moved_) {
        tell(u"请先输入借出人的姓名或拼音。"_s, true);
        return;
    }
    // currentRow is at least 0 here, so currentItem has a row to read.
    borrower_ = lstUsr->currentItem()->text();
    showStep(Step::Lend);
    tell(u"按回车把【%1】借给 %2；Esc 取消。"_s.arg(item_.name, borrower_));
}

// The filter text goes to the form untrimmed, so the form narrows its own list as the desk did
// before choosing borrower_ in it. Either outcome returns to Scan; only success is logged.
void TfrmScan::lend() {
    if (lending::lendThroughForm(this, item_, edtPy->text(), borrower_)) {
        // addLog must come before waitForScan, which clears item_ and with it the number and name
        // the log row reads.
        addLog(borrower_, u"借出"_s);
        waitForScan(u"【%1】已借给 %2。"_s.arg(item_.name, borrower_), false);
    } else {
        waitForScan(u"【%1】没有借出。"_s.arg(item_.name), true);
    }
}

void TfrmScan::takeBack() {
    if (lending::returnThroughForm(this, item_, lending_.key)) {
        // The person logged is the one on the open lending, read in takeItem, before waitForScan
        // clears lending_.
        addLog(lending_.borrower, u"归还"_s);
        waitForScan(u"【%1】已归还。"_s.arg(item_.name), false);
    } else {
        waitForScan(u"【%1】没有归还。"_s.arg(item_.name), true);
    }
}

// Called at Scan it closes the desk through the close button; otherwise it drops the item under
// way without saving anything.
void TfrmScan::CancelStep() {
    if (step_ == Step::Scan) {
        btnClose->click();
        return;
    }
    waitForScan(u"已取消。"_s, false);
}

// The only place step_ is set, so visibility and focus follow the step: Pick shows lstPick,
// Borrower and Lend show the filter and people, every step but Scan shows lblItem.
void TfrmScan::showStep(Step step) {
    step_ = step;
    const bool borrower = step == Step::Borrower || step == Step::Lend;
    lstPick->setVisible(step == Step::Pick);
    lblUsr->setVisible(borrower);
    edtPy->setVisible(borrower);
    lstUsr->setVisible(borrower);
    lblItem->setVisible(step != Step::Scan);
    if (step == Step::Pick)
        lstPick->setFocus();
    else if (borrower)
        edtPy->setFocus();
    else
        edtScan->setFocus();
}

// Clearing the held item, lending and borrower means a later Enter cannot act on the previous
// item; picks_ is kept but read only at Pick.
void TfrmScan::waitForScan(const QString& message, bool problem) {
    item_ = {};
    lending_ = {};
    borrower_.clear();
    edtScan->clear();
    showStep(Step::Scan);
    tell(message, problem);
}

// Without problem the colour goes back to the form's text colour, so a red message does not tint
// the next one.
void TfrmScan::tell(const QString& message, bool problem) {
    QPalette look = lblMessage->palette();
    look.setColor(QPalette::WindowText,
                  problem ? QColor(0xb0, 0, 0) : palette().color(QPalette::WindowText));
    lblMessage->setPalette(look);
    lblMessage->setText(message);
}

void TfrmScan::addLog(const QString& person, const QString& what) {
    auto* row = new QTreeWidgetItem(
        {platform::clock().now().toString(u"HH:mm:ss"_s), item_.number, item_.name, person, what});
    // New rows go in at index 0 so the list reads newest first.
    lstLog->insertTopLevelItem(0, row); // the newest on top
}
