/*
 * Builds the home window: a row of six buttons over a web page and a status bar, with each button
 * opening a modal form. FormCreate reads the settings row through LoadParams. LoadParams fills the
 * item kind, company name and QQ number held in the shared data module, then retitles the window
 * and the first button. FormShow builds the page address from those values and registers a
 * fallback page whose figures are counted only when needed. Saving in the settings form reloads
 * the values.
 */
#include "MainU.h"

#include "SetU.h"
#include "framework/BaseToolU.h"
#include "framework/DataModule.h"
#include "lending/BookU.h"
#include "lending/ScanU.h"
#include "lending/UsrBookOverU.h"
#include "lending/UsrU.h"
#include "platform/gui/Ui.h"
#include "platform/os/DesktopShortcut.h"
#include "platform/os/WebAddress.h"
#include "platform/os/WebPage.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using framework::dm;

TfrmMain::TfrmMain(QWidget* owner) : TfrmBase(owner) {
    setWindowTitle(u"应用框架"_s);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setScreenCentred(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);
    registerComponent(StatusBar1, u"TStatusBar"_s);

    // The fixed height of 41 leaves one pixel above and below the 39-pixel buttons, matching the
    // 1-pixel margins set next.
    MPanel1 = add<framework::TMPanel>(u"MPanel1"_s, this);
    MPanel1->setFixedHeight(41);
    auto* buttons = new QHBoxLayout(MPanel1);
    buttons->setContentsMargins(1, 1, 1, 1);
    buttons->setSpacing(0);
    // The book button starts without a caption; LoadParams gives it the item kind from the
    // settings row.
    btnBook = addButton(u"btnBook"_s, QString());
    btnUsr = addButton(u"btnUsr"_s, u"人员"_s);
    btnOver = addButton(u"btnOver"_s, u"超期未归还提醒"_s);
    btnSet = addButton(u"btnSet"_s, u"设置"_s);
    btnLink = addButton(u"btnLink"_s, u"桌面快捷方式"_s);
    btnScan = addButton(u"btnScan"_s, u"扫码借还"_s);
    buttons->addStretch(1);

    WebBrowser1 = new platform::WebPage(this);
    WebBrowser1->setObjectName(u"WebBrowser1"_s);
    WebBrowser1->setAccessibleName(u"网页"_s);
    registerComponent(WebBrowser1, u"TWebBrowser"_s);

    layout->addWidget(MPanel1);
    layout->addWidget(WebBrowser1, 1);
    layout->addWidget(StatusBar1);

    btnBook->setOnClick([this] { btnBookClick(); });
    btnUsr->setOnClick([this] { btnUsrClick(); });
    btnOver->setOnClick([this] { btnOverClick(); });
    btnSet->setOnClick([this] { btnSetClick(); });
    btnLink->setOnClick([this] { btnLinkClick(); });
    btnScan->setOnClick([this] { btnScanClick(); });
}

// Buttons are appended to the panel's layout in call order, so the order of the addButton calls is
// their order on screen, ahead of the stretch that pushes them left.
framework::TMcxButton* TfrmMain::addButton(const QString& name, const QString& caption) {
    auto* button = add<framework::TMcxButton>(name, MPanel1);
    button->setText(caption);
    button->setAccessibleName(caption);
    button->setFixedSize(ButtonWidth, ButtonHeight);
    MPanel1->layout()->addWidget(button);
    return button;
}

void TfrmMain::FormCreate() {
    LoadParams();
}

void TfrmMain::LoadParams() {
    auto& share = dm().ADOQueryShare;
    share.close();
    share.setSql(u"select * from param where oid = 1"_s);
    share.open();
    // A missing settings row reads as empty texts.
    const bool hasRow = share.recordCount() > 0;
    auto column = [&](const QString& name) {
        return hasRow ? share.fieldByName(name).asString() : QString();
    };
    dm().ItemKind = column(u"book"_s);
    dm().CompanyName = column(u"company"_s);
    dm().QqNumber = column(u"qq"_s);

    // The application title must be set before the window title, which reads it back. With item
    // kind 图书 and company C, the window shows "图书Quillet - C".
    platform::setApplicationTitle(dm().ItemKind + u"Quillet"_s);
    setWindowTitle(platform::applicationTitle() + u" - "_s + dm().CompanyName);
    btnBook->setText(dm().ItemKind);
    btnBook->setAccessibleName(dm().ItemKind);
}

QStringList TfrmMain::homeFigureStatements() {
    return {u"select oid from base_book where status = 1"_s,
            u"select oid from base_book where status = 1 and usr is not null and usr <> ''"_s,
            u"select oid from v_bill_lend_over"_s, u"select oid from base_usr"_s};
}

platform::HomeFigures TfrmMain::ReadHomeFigures() {
    // Counted by the engine: reading the rows only to count them made start-up grow with the
    // file, half a second at half a million items.
    platform::Connection& connection = dm().ADOConnectionMain;
    const QStringList statements = homeFigureStatements();
    // The index picks a statement from homeFigureStatements, so the four calls below must stay in
    // that list's order.
    const auto count = [&](int figure) {
        return platform::countRows(connection, statements.at(figure));
    };
    platform::HomeFigures figures;
    figures.itemsInUse = count(0);
    figures.itemsLentOut = count(1);
    figures.overdueLendings = count(2);
    figures.people = count(3);
    return figures;
}

void TfrmMain::FormShow() {
    const QString title = platform::applicationTitle();
    const QString company = dm().CompanyName;
    const QString kind = dm().ItemKind;
    const QUrl url = platform::mainPageUrl(dm().QqNumber, company);
    // Title, company, kind and url are captured by value. The page therefore shows the settings as
    // they were when the window was shown, while the counts are taken whenever the lambda runs.
    WebBrowser1->setFallbackHtml([this, title, company, kind, url] {
        // Counted only when our page is needed, so they are current and start-up never waits
        // for counts over the whole file. A database error is shown and leaves them at zero:
        // it must not keep the page from showing.
        platform::HomeFigures figures;
        platform::guarded(this, [&figures] { figures = ReadHomeFigures(); });
        return platform::homePageHtml(title, company, kind, figures, url);
    });
    WebBrowser1->navigateWhenShown(url);
}

void TfrmMain::FormClose() {
    // Closing the window creates the desktop shortcut unless the user already did so in this
    // session, since a click disables the button.
    if (btnLink->isEnabled())
        btnLink->Click();
}

void TfrmMain::btnBookClick() {
    auto form = platform::createForm<TfrmBook>(this);
    form->setWindowTitle(btnBook->text()); // the item kind
    platform::ui().execModal(*form);
}

void TfrmMain::btnUsrClick() {
    auto form = platform::createForm<TfrmUsr>(this);
    form->setWindowTitle(btnUsr->text());
    platform::ui().execModal(*form);
}

void TfrmMain::btnOverClick() {
    auto form = platform::createForm<TfrmUsrBookOver>(this);
    form->setWindowTitle(btnOver->text());
    platform::ui().execModal(*form);
}

void TfrmMain::btnSetClick() {
    auto form = platform::createForm<TfrmSet>(this);
    form->setWindowTitle(btnSet->text());
    // The settings form edits the param row with key 1, the same row LoadParams reads; only a
    // saved result reloads it.
    form->RecordKey = u"1"_s;
    if (platform::ui().execModal(*form) == framework::SavedResult)
        LoadParams();
}

void TfrmMain::btnScanClick() {
    auto form = platform::createForm<TfrmScan>(this);
    form->setWindowTitle(btnScan->text());
    platform::ui().execModal(*form);
}

void TfrmMain::btnLinkClick() {
    CreateDesktopShortcut();
    // The button is disabled whether or not writing succeeded, so a failed attempt is not repeated
    // when the window closes.
    btnLink->setEnabled(false);
}

void TfrmMain::CreateDesktopShortcut() {
    const platform::ShortcutResult result = platform::writeDesktopShortcut(
        platform::applicationTitle(), QCoreApplication::applicationFilePath());
    // Never an error box here: this also runs while the window closes.
    StatusBar1->showMessage(result.written ? u"已在桌面创建快捷方式："_s + result.path
                                           : u"无法创建桌面快捷方式："_s + result.error);
}
