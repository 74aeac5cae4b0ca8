#include "BaseListU.h"

#include "DataModule.h"
#include "McxDateEdit.h"
#include "platform/gui/Ui.h"

#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace framework {

namespace {
const QString deleteCaption = u"删除"_s;
const QString disableCaption = u"停用"_s;
const QString enableCaption = u"启用"_s;
} // namespace

TfrmBaseList::TfrmBaseList(QWidget* owner) : TfrmBaseTool(owner) {
    setWindowState(windowState() | Qt::WindowMaximized);
    StatusBar1->addPanel(u"* 双击列表可快速修改..."_s);
    buildMenu();

    pnlFilter = add<TMPanel>(u"pnlFilter"_s, clientArea());
    pnlFilter->setFixedHeight(64);
    pnlFilter->setAccessibleName(u"筛选"_s);
    clientLayout()->addWidget(pnlFilter);

    grdMain = new platform::DataGrid(clientArea());
    grdMain->setObjectName(u"grdMain"_s);
    grdMain->setQuery(&ADOQueryMain);
    registerComponent(grdMain, u"TcxGrid"_s);
    clientLayout()->addWidget(grdMain, 1);
    platform::bindEvent(grdMain, &platform::DataGrid::rowDoubleClicked, this,
                        [this] { grdMainDblClick(); });

    memSQL = add<TMcxMemo>(u"memSQL"_s, clientArea());
    memSQL->setFixedHeight(89);
    memSQL->setReadOnly(true);
    memSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memSQL->setAccessibleName(u"查询语句"_s);
    memSQL->setVisible(dm().ShowSql);
    clientLayout()->addWidget(memSQL);

    ADOQueryMain.setAfterOpen([this] {
        heldRowActions_.clear(); // the handler decides afresh for the new rows
        ADOQueryMainAfterOpen();
    });
    connect(grdMain, &platform::DataGrid::currentRowChanged, this,
            [this] { holdRowActionsOnGroupRow(); });
}

void TfrmBaseList::addRowAction(TMcxButton* button) {
    rowActions_.push_back(button);
}

void TfrmBaseList::holdRowActionsOnGroupRow() {
    // On a group row the query still stands on some data row the user did not pick: every
    // action on "the current row" is off until a data row is current again, and then as it was.
    const bool onGroup = grdMain->onGroupRow();
    if (onGroup && heldRowActions_.empty()) {
        for (TMcxButton* button : rowActions_) {
            heldRowActions_.emplace_back(button, button->isEnabled());
            button->setEnabled(false);
        }
    } else if (!onGroup && !heldRowActions_.empty()) {
        for (const auto& [button, wasEnabled] : heldRowActions_)
            button->setEnabled(wasEnabled);
        heldRowActions_.clear();
    }
}

void TfrmBaseList::buildMenu() {
    btnNew = addMenuButton(u"btnNew"_s, u"新增"_s);
    btnNew->setOnClick([this] { btnNewClick(); });
    btnEdit = addMenuButton(u"btnEdit"_s, u"修改"_s);
    btnEdit->setOnClick([this] { btnEditClick(); });
    btnDelete = addMenuButton(u"btnDelete"_s, deleteCaption);
    btnDelete->setOnClick([this] { btnDeleteClick(); });
    addRowAction(btnEdit);
    addRowAction(btnDelete);
    btnRefresh = addMenuButton(u"btnRefresh"_s, u"刷新"_s);
    btnRefresh->setOnClick([this] { btnRefreshClick(); });
    setDefaultButton(btnRefresh);

    // From the right: the row limit, "分组", "停用"; each placed left of the one before.
    pnlTop = add<TMPanel>(u"pnlTop"_s, pnlMenu);
    pnlTop->setBorder(false);
    pnlTop->setAccessibleName(u"最多结果数量"_s);
    auto* top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    cbTop = add<TMcxComboBox>(u"cbTop"_s, pnlTop);
    cbTop->setFixedList(true);
    cbTop->addItems({u"5"_s, u"50"_s, u"500"_s, u"5000"_s, u"50000"_s});
    cbTop->setCurrentIndex(1);
    cbTop->setHint(u"最多结果数量"_s);
    top->addWidget(cbTop);
    addMenuRight(pnlTop);

    cbGroupByBox = add<TMcxCheckBox>(u"cbGroupByBox"_s, pnlMenu);
    cbGroupByBox->setText(u"分组"_s);
    cbGroupByBox->setOnClick([this] { cbGroupByBoxClick(); });
    addMenuRight(cbGroupByBox);

    cbStatus = add<TMcxCheckBox>(u"cbStatus"_s, pnlMenu);
    cbStatus->setText(disableCaption);
    cbStatus->setAccessibleName(disableCaption); // named by its caption, not its hint
    cbStatus->setHint(u"选中则只显示已停用的"_s);
    cbStatus->setOnClick([this] { cbStatusClick(); });
    addMenuRight(cbStatus);
}

void TfrmBaseList::FormCreate() {
    TfrmBaseTool::FormCreate();
    FixedWhere.clear();
}

void TfrmBaseList::FormShow() {
    TfrmBaseTool::FormShow();
    btnRefresh->Click();
    gridAfterFilters();
    focusFirstFilter();
}

void TfrmBaseList::gridAfterFilters() {
    // The concrete form orders its filters; the grid comes right after the last of them, so
    // Tab leads from the filters to the rows rather than back to the menu.
    QWidget* last = nullptr;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (pnlFilter->isAncestorOf(w) && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) &&
            w->isVisibleTo(this) && w->isEnabled())
            last = w;
    }
    if (last)
        setTabOrder(last, grdMain->view());
}

void TfrmBaseList::focusFirstFilter() {
    // Where the user starts typing: the first filter box on screen (hidden ones are filled by
    // the caller), or the grid when the form has none.
    for (const platform::Component& component : components()) {
        auto* control = qobject_cast<QWidget*>(component.object());
        if (control && component.tag() == FilterTag && control->isVisibleTo(this) &&
            control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) {
            control->setFocus();
            return;
        }
    }
    grdMain->setFocus();
}

std::vector<FilterDescriptor> TfrmBaseList::filters() const {
    return filterDescriptors(components());
}

StatusFilter TfrmBaseList::statusFilter() const {
    // The check box's own setting counts, not whether the form is on screen.
    return {!cbStatus->isHidden(), cbStatus->isChecked()};
}

void TfrmBaseList::BuildWhere() {
    WhereText = buildWhere(FixedWhere, filters(), statusFilter());
}

bool TfrmBaseList::takeTypedFilterDates() {
    for (const platform::Component& component : components()) {
        auto* date = component.as<TMcxDateEdit>();
        if (!date || component.tag() != FilterTag || date->takeTyped())
            continue;
        platform::ui().information(this, notADateMessage(*date));
        date->setFocus();
        return false;
    }
    return true;
}

void TfrmBaseList::btnRefreshClick() {
    // A date filter whose text is no date stops the refresh: the list stays as it was rather
    // than showing rows the user did not ask for.
    if (!takeTypedFilterDates())
        return;
    BuildWhere();
    const QString statement = listStatement(cbTop->text(), ViewName, WhereText, OrderText);
    SqlText = statement;

    QString key;
    if (ADOQueryMain.active() && ADOQueryMain.recordCount() > 0)
        key = ADOQueryMain.fieldByName(u"oid"_s).asString();

    ADOQueryMain.close();
    grdMain->reload(); // empty while closed, and so after a failing open
    ADOQueryMain.setSql(statement);
    ADOQueryMain.open();
    // A row that is gone leaves the list on its first row, silently.
    if (!key.isEmpty())
        ADOQueryMain.locate(u"oid"_s, key);
    grdMain->reload();

    if (dm().ShowSql) {
        memSQL->setText(statement);
        memSQL->show();
    }
}

void TfrmBaseList::ADOQueryMainAfterOpen() {
    const bool hasRows = ADOQueryMain.recordCount() > 0;
    btnEdit->setEnabled(hasRows);
    btnDelete->setEnabled(hasRows);
}

void TfrmBaseList::grdMainDblClick() {
    if (btnEdit->isVisibleTo(this) && btnEdit->isEnabled())
        btnEdit->Click();
}

void TfrmBaseList::btnDeleteClick() {
    const QString caption = btnDelete->text();
    QString namePart;
    if (!btnDelete->MFld.isEmpty())
        namePart = u"【"_s + ADOQueryMain.fieldByName(btnDelete->MFld).asString() + u"】"_s;
    if (!platform::ui().confirm(this, u"确定"_s + caption + namePart + u"吗？"_s))
        return;

    if (caption == deleteCaption) {
        const QString oid = ADOQueryMain.fieldByName(u"oid"_s).asString();
        platform::Query& share = dm().ADOQueryShare;
        share.close();
        share.setSql(u"delete from "_s + TableName + u" where oid = "_s + oid);
        share.execSql();
    } else if (caption == disableCaption || caption == enableCaption) {
        ADOQueryMain.edit();
        try {
            ADOQueryMain.fieldByName(u"status"_s).setAsInteger(caption == disableCaption ? 2 : 1);
            ADOQueryMain.post();
        } catch (...) {
            ADOQueryMain.cancel(); // leave the list browsing; the error still reaches the user
            throw;
        }
    }
    btnRefresh->Click();
}

void TfrmBaseList::cbStatusClick() {
    btnDelete->setText(cbStatus->isChecked() ? enableCaption : disableCaption);
    btnRefresh->Click();
}

void TfrmBaseList::cbGroupByBoxClick() {
    grdMain->setGroupByBoxVisible(cbGroupByBox->isChecked());
}

} // namespace framework
