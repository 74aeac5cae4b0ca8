/*
 * Item list form with lending actions. The constructor adds lend, return, history, renew and label
 * buttons, builds the filter panel and defines the grid columns; FormCreate sets the table, order
 * and item-kind captions. Controls tagged FilterTag feed the list's where clause, while the quick
 * text box is unbound and only reloads the borrower combo. After each query opens, the lending
 * buttons follow the row count and the status box. Each action reads the current row, checks its
 * lending state, opens a modal form and refreshes the list on a save.
 */
#include "BookU.h"

#include "BookEditU.h"
#include "BorrowerList.h"
#include "LabelU.h"
#include "LendingRules.h"
#include "LinU.h"
#include "LioU.h"
#include "LoutU.h"
#include "NewerSchema.h"
#include "RenewU.h"
#include "framework/DataModule.h"
#include "platform/os/Clock.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTreeView>

using namespace Qt::StringLiterals;
using framework::dm;

namespace {

// The lend and return buttons: blue while enabled, in the clerical 隶书 face 29 pixels high, or the
// nearest installed Chinese face where it is missing.
void lendingButtonLook(framework::TMcxButton* button) {
    // Families are tried in this order, and only installed ones are kept, so the font falls
    // through the list to the first face present.
    static const QStringList preferred = {u"LiSu"_s,
                                          u"隶书"_s,
                                          u"STLiti"_s,
                                          u"华文隶书"_s,
                                          u"Noto Serif CJK SC"_s,
                                          u"Noto Sans CJK SC"_s,
                                          u"WenQuanYi Zen Hei"_s,
                                          u"Droid Sans Fallback"_s};
    const QStringList installed = QFontDatabase::families();
    QStringList families;
    for (const QString& family : preferred) {
        // Case-insensitive, since installed family names may differ in case from this list.
        if (installed.contains(family, Qt::CaseInsensitive))
            families.append(family);
    }
    QFont font = button->font();
    // With none of them installed the button keeps its own family, and only the size changes.
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPixelSize(29);
    button->setFont(font);
    // Blue only while the button can be pressed; disabled it looks like every other
    // disabled button.
    QPalette look = button->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        look.setColor(group, QPalette::ButtonText, Qt::blue);
    button->setPalette(look);
}

} // namespace

TfrmBook::TfrmBook(QWidget* owner) : TfrmBaseList(owner) {
    btnDelete->setText(u"停用"_s);
    btnDelete->MFld = u"onm"_s;
    btnLout = addMenuButton(u"btnLout"_s, u"借出"_s);
    btnLout->setOnClick([this] { btnLoutClick(); });
    lendingButtonLook(btnLout);
    btnLin = addMenuButton(u"btnLin"_s, u"归还"_s);
    btnLin->setOnClick([this] { btnLinClick(); });
    lendingButtonLook(btnLin);
    btnLio = addMenuButton(u"btnLio"_s, u"借还记录"_s);
    btnLio->setOnClick([this] { btnLioClick(); });
    btnRenew = addMenuButton(u"btnRenew"_s, u"续借"_s);
    btnRenew->setOnClick([this] { btnRenewClick(); });
    // The four lending buttons are registered as row actions; the label button is left out of this
    // registration.
    for (framework::TMcxButton* button : {btnLout, btnLin, btnLio, btnRenew})
        addRowAction(button);
    btnLabel = addMenuButton(u"btnLabel"_s, u"打印标签"_s);
    btnLabel->setOnClick([this] { btnLabelClick(); });
    // Ctrl and Shift select several rows, whose labels are then printed alone.
    grdMain->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    buildFilters();

    grdMain->addColumn(u"ono"_s, u"编号"_s, 150);
    grdMain->addColumn(u"onm"_s, u"名称"_s, 300);
    grdMain->addColumn(u"py"_s, u"拼音"_s, 150);
    grdMain->addColumn(u"days"_s, u"可借天数"_s, 100);
    grdMain->addColumn(u"usr"_s, u"借出人"_s, 100);
    grdMain->addColumn(u"fromdt"_s, u"借出时间"_s, 160);
}

void TfrmBook::buildFilters() {
    auto* grid = new QGridLayout(pnlFilter);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    // Each label sits in row 0 with its control below it in row 1 of the same column.
    const auto label = [this, grid](const QString& name, int column) {
        auto* l = add<framework::TMLabel>(name, pnlFilter);
        grid->addWidget(l, 0, column);
        return l;
    };
    // Text filters keep MEqual false, so the where clause matches their column by containment
    // (like '%text%').
    const auto text = [this, grid](const QString& name, const QString& field, int column) {
        auto* edit = add<framework::TMcxTextEdit>(name, pnlFilter);
        edit->setTag(framework::FilterTag);
        edit->MFld = field;
        edit->setFixedWidth(130);
        grid->addWidget(edit, 1, column);
        return edit;
    };

    lblOno = label(u"lblOno"_s, 0);
    McxTextEdit1 = text(u"McxTextEdit1"_s, u"ono"_s, 0);
    lblOnm = label(u"lblOnm"_s, 1);
    McxTextEdit2 = text(u"McxTextEdit2"_s, u"onm"_s, 1);
    lblPy = label(u"lblPy"_s, 2);
    McxTextEdit4 = text(u"McxTextEdit4"_s, u"py"_s, 2);

    // The borrower label with the quick filter beside it, the borrower list below both.
    auto* borrowerHead = new QHBoxLayout;
    borrowerHead->setSpacing(4);
    lblUsr = add<framework::TMLabel>(u"lblUsr"_s, pnlFilter);
    lblUsr->setText(u"借出人"_s);
    cbUsr = add<framework::TMcxComboBox>(u"cbUsr"_s, pnlFilter);
    cbUsr->setTag(framework::FilterTag);
    cbUsr->MFld = u"usr"_s;
    // MEqual makes the borrower filter an exact match on usr instead of a containment search.
    cbUsr->MEqual = true;
    cbUsr->setFixedList(true);
    cbUsr->setDropDownRows(16);
    cbUsr->setFixedWidth(150);
    lblUsr->setFocusControl(cbUsr);
    edtPy = add<framework::TMcxTextEdit>(u"edtPy"_s, pnlFilter);
    // UnboundTag keeps the quick box out of the filter descriptors, so its text never enters the
    // where clause and only narrows the combo's names.
    edtPy->setTag(framework::UnboundTag);
    edtPy->setHint(u"借出人快速筛选"_s);
    edtPy->setFixedWidth(80);
    borrowerHead->addWidget(lblUsr);
    borrowerHead->addWidget(edtPy);
    grid->addLayout(borrowerHead, 0, 3);
    grid->addWidget(cbUsr, 1, 3);

    lblFromdt = label(u"lblFromdt"_s, 4);
    lblFromdt->setText(u"借出时间"_s);
    McxDateEdit1 = add<framework::TMcxDateEdit>(u"McxDateEdit1"_s, pnlFilter);
    McxDateEdit1->setTag(framework::FilterTag);
    McxDateEdit1->MFld = u"fromdt"_s;
    McxDateEdit1->MFromTo = u"From"_s;
    lblFromdt->setFocusControl(McxDateEdit1);
    lblTilde = add<framework::TMLabel>(u"lblTilde"_s, pnlFilter);
    lblTilde->setText(u"~"_s);
    McxDateEdit2 = add<framework::TMcxDateEdit>(u"McxDateEdit2"_s, pnlFilter);
    McxDateEdit2->setTag(framework::FilterTag);
    McxDateEdit2->MFld = u"fromdt"_s;
    // From and To on the same fromdt column form a range: From compares >=, To compares fromdt - 1
    // < date, so any hour of the last day matches.
    McxDateEdit2->MFromTo = u"To"_s;
    // The To box has no caption label of its own, so its accessible name is set directly.
    framework::setAccessibleNameOf(McxDateEdit2, u"借出时间至"_s);
    grid->addWidget(McxDateEdit1, 1, 4);
    grid->addWidget(lblTilde, 1, 5);
    grid->addWidget(McxDateEdit2, 1, 6);
    // Empty column 7 takes the spare width and keeps the filters packed to the left.
    grid->setColumnStretch(7, 1);

    setTabOrder(McxTextEdit1, McxTextEdit2);
    setTabOrder(McxTextEdit2, McxTextEdit4);
    setTabOrder(McxTextEdit4, cbUsr);
    setTabOrder(cbUsr, edtPy);
    setTabOrder(edtPy, McxDateEdit1);
    setTabOrder(McxDateEdit1, McxDateEdit2);

    // Every change of the quick text, typed or set, reloads the borrower list.
    platform::bindEvent(edtPy, &framework::TMcxTextEdit::changed, this,
                        [this] { edtPyPropertiesChange(); });
}

void TfrmBook::FormCreate() {
    TfrmBaseList::FormCreate();
    TableName = u"base_book"_s;
    ViewName = u"base_book"_s;
    OrderText = u" order by ono"_s;

    const QString kind = dm().ItemKind;
    lblOno->setText(kind + u"编号"_s);
    lblOnm->setText(kind + u"名称"_s);
    lblPy->setText(kind + u"拼音"_s);
    lblOno->setFocusControl(McxTextEdit1);
    lblOnm->setFocusControl(McxTextEdit2);
    lblPy->setFocusControl(McxTextEdit4);
    grdMain->setColumnCaption(u"ono"_s, kind + u"编号"_s);
    grdMain->setColumnCaption(u"onm"_s, kind + u"名称"_s);
    grdMain->setColumnCaption(u"py"_s, kind + u"拼音"_s);
}

void TfrmBook::FormShow() {
    TfrmBaseList::FormShow();
    // The borrower combo is filled once the base show has run, using whatever the quick box holds.
    LoadBorrowerFilter();
}

void TfrmBook::edtPyPropertiesChange() {
    LoadBorrowerFilter();
}

void TfrmBook::LoadBorrowerFilter() {
    const QString quick = edtPy->text();
    cbUsr->clear();
    const QStringList names = lending::readBorrowers(dm().ADOQueryShare, quick);
    // The blank first entry means any borrower: an empty combo text adds no filter condition.
    cbUsr->addItem(QString()); // any borrower
    cbUsr->addItems(names);
    // With quick text and at least one match, index 1, the first match, is chosen, so the list
    // filters on that borrower; otherwise the blank entry leaves the filter off.
    cbUsr->setCurrentIndex(!quick.isEmpty() && !names.isEmpty() ? 1 : 0);
}

void TfrmBook::ADOQueryMainAfterOpen() {
    TfrmBaseList::ADOQueryMainAfterOpen();
    const bool hasRows = ADOQueryMain.recordCount() > 0;
    // Lending is offered only when rows exist and the status box is unticked.
    btnLout->setEnabled(hasRows && !cbStatus->isChecked());
    // Return mirrors the lend button, so both are on or off together.
    btnLin->setEnabled(btnLout->isEnabled());
    btnLio->setEnabled(hasRows);
    // Renew gets the same condition, passed through enableWithSchema.
    lending::enableWithSchema(btnRenew, btnLout->isEnabled());
}

QString TfrmBook::current(const QString& column) {
    // An empty usr in the current record marks an item that is not lent, which the lending actions
    // test.
    return ADOQueryMain.fieldByName(column).asString();
}

void TfrmBook::openEditor(const QString& key, const QString& buttonCaption) {
    auto editor = platform::createForm<TfrmBookEdit>(this);
    editor->setWindowTitle(windowTitle() + u" - "_s + buttonCaption);
    // btnNewClick passes key 0 for a new item; btnEditClick passes the row's oid.
    editor->RecordKey = key;
    // Only a SavedResult reloads the list, so a cancelled editor leaves the grid as it was.
    if (platform::ui().execModal(*editor) == framework::SavedResult)
        btnRefresh->Click();
}

void TfrmBook::btnNewClick() {
    openEditor(u"0"_s, btnNew->text());
}

void TfrmBook::btnEditClick() {
    openEditor(current(u"oid"_s), btnEdit->text());
}

void TfrmBook::btnLioClick() {
    auto history = platform::createForm<TfrmLio>(this);
    history->setWindowTitle(current(u"onm"_s) + u" - "_s + btnLio->text());
    // The history form is tied to the item through the oid placed in its edtbookid box.
    history->edtbookid->setValue(ADOQueryMain.fieldByName(u"oid"_s).asInteger());
    platform::ui().execModal(*history);
}

void TfrmBook::btnLabelClick() {
    auto form = platform::createForm<TfrmLabel>(this);
    form->setWindowTitle(windowTitle() + u" - "_s + btnLabel->text());
    form->Labels = lending::labelsOfGrid(*grdMain);
    platform::ui().execModal(*form);
}

void TfrmBook::btnLoutClick() {
    const QString name = current(u"onm"_s);
    // A non-empty usr means the item is already out, so lending stops with a message before any
    // form opens.
    if (!current(u"usr"_s).isEmpty()) {
        platform::ui().information(this, lending::alreadyLentMessage(name));
        return;
    }
    auto form = platform::createForm<TfrmLout>(this);
    form->setWindowTitle(name + u" - "_s + btnLout->text());
    form->bookid->setValue(ADOQueryMain.fieldByName(u"oid"_s).asInteger());
    // LoanDays comes from this item's days column and must be set before the lend date below.
    form->LoanDays = ADOQueryMain.fieldByName(u"days"_s).asInteger();
    // After LoanDays: setting the lend date proposes the latest return date.
    form->fromdt->setDate(platform::clock().today());
    // Key 0 opens the lend form on a new record, as with new items in openEditor.
    form->RecordKey = u"0"_s;
    if (platform::ui().execModal(*form) == framework::SavedResult)
        btnRefresh->Click();
}

void TfrmBook::btnLinClick() {
    const QString name = current(u"onm"_s);
    // Returning needs the item to be lent; an empty usr stops here with a message.
    if (current(u"usr"_s).isEmpty()) {
        platform::ui().information(this, lending::notLentMessage(name));
        return;
    }
    const QString item = current(u"oid"_s);
    const QString lendingKey = lending::openLendingKey(dm().ADOQueryShare, item);
    // Even with a borrower shown, finding no open lending record for the item stops the return
    // with its own message.
    if (lendingKey.isEmpty()) {
        platform::ui().information(this, lending::noOpenLendingMessage(name));
        return;
    }
    auto form = platform::createForm<TfrmLin>(this);
    form->setWindowTitle(name + u" - "_s + btnLin->text());
    form->bookid->setValue(item.toLongLong());
    // The return form opens the open lending record by its key, not a new record.
    form->RecordKey = lendingKey;
    if (platform::ui().execModal(*form) == framework::SavedResult)
        btnRefresh->Click();
}

void TfrmBook::btnRenewClick() {
    const QString name = current(u"onm"_s);
    if (current(u"usr"_s).isEmpty()) {
        platform::ui().information(this, lending::notLentMessage(name));
        return;
    }
    const QString item = current(u"oid"_s);
    const QString lendingKey = lending::openLendingKey(dm().ADOQueryShare, item);
    if (lendingKey.isEmpty()) {
        // The same checks as for a return, but the message comes from TfrmRenew.
        platform::ui().information(this, TfrmRenew::noOpenLendingMessage(name));
        return;
    }
    auto form = platform::createForm<TfrmRenew>(this);
    form->setWindowTitle(name + u" - "_s + btnRenew->text());
    // The renew form takes the item id as text and the lending key as a number in its lendid box;
    // LoanDays again comes from the item's days.
    form->bookid = item;
    form->lendid->setValue(lendingKey.toLongLong());
    form->LoanDays = ADOQueryMain.fieldByName(u"days"_s).asInteger();
    if (platform::ui().execModal(*form) == framework::SavedResult)
        btnRefresh->Click();
}
