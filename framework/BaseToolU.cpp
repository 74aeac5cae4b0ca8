/*
 * Builds the common working form as one vertical stack: a menu panel on top, a client area that
 * takes all spare height, and the status bar at the bottom. The menu panel splits into a left row
 * of command buttons and a right row of extra controls, with a stretch between them. The main
 * query runs on the data module's connection and DataSourceMain points at it, so a data module
 * must exist before any form is built. The destructor frees the child widgets while the query
 * member still exists.
 */
#include "BaseToolU.h"

#include "DataModule.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace framework {

TfrmBaseTool::TfrmBaseTool(QWidget* owner)
    : TfrmBase(owner), ADOQueryMain(&dm().ADOConnectionMain) {
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setFixedHeight(19);
    registerComponent(StatusBar1, u"TStatusBar"_s);

    pnlMenu = add<TMPanel>(u"pnlMenu"_s, this);
    pnlMenu->setFixedHeight(41);
    pnlMenu->setAccessibleName(u"菜单"_s);
    auto* menu = new QHBoxLayout(pnlMenu);
    menu->setContentsMargins(1, 1, 1, 1);
    menu->setSpacing(0);
    menuLeft_ = new QHBoxLayout;
    menuLeft_->setSpacing(0);
    menuRight_ = new QHBoxLayout;
    menuRight_->setSpacing(4);
    menu->addLayout(menuLeft_);
    // The stretch takes the free width, so the right row sits at the panel's right edge.
    menu->addStretch(1);
    menu->addLayout(menuRight_);

    btnClose = addMenuButton(u"btnClose"_s, u"关闭"_s);
    btnClose->setOnClick([this] { btnCloseClick(); });
    setCancelButton(btnClose);

    registerComponent(u"ADOQueryMain"_s, u"TADOQuery"_s);

    DataSourceMain = new TDataSource(this);
    DataSourceMain->setObjectName(u"DataSourceMain"_s);
    DataSourceMain->DataSet = &ADOQueryMain;
    registerComponent(DataSourceMain, u"TDataSource"_s);

    client_ = new QWidget(this);
    client_->setObjectName(u"clientArea"_s);
    clientLayout_ = new QVBoxLayout(client_);
    clientLayout_->setContentsMargins(0, 0, 0, 0);
    clientLayout_->setSpacing(0);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(pnlMenu);
    frame->addWidget(client_, 1);
    frame->addWidget(StatusBar1);
}

TfrmBaseTool::~TfrmBaseTool() {
    // Controls such as the grid read ADOQueryMain; free them while it still exists.
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

void TfrmBaseTool::btnCloseClick() {
    setModalResult(platform::CancelResult);
}

TMcxButton* TfrmBaseTool::addMenuButton(const QString& name, const QString& caption) {
    auto* button = add<TMcxButton>(name, pnlMenu);
    button->setText(caption);
    // With 1-pixel margins a 39-high button fills the 41-high panel exactly: 39 + 1 + 1 = 41.
    button->setFixedSize(MenuButtonWidth, MenuButtonHeight);
    menuLeft_->addWidget(button);
    return button;
}

void TfrmBaseTool::addMenuRight(QWidget* widget) {
    widget->setParent(pnlMenu);
    menuRight_->insertWidget(0, widget);
}

} // namespace framework
