/*
 * Lays out the settings form: three labelled text boxes side by side, above a web page for the
 * stored QQ number. The base edit form loads and saves the param table named in FormCreate.
 * FormShow locks the QQ box once it holds text.
 */
#include "SetU.h"

#include "framework/DataModule.h"
#include "platform/os/WebAddress.h"
#include "platform/os/WebPage.h"

#include <QGridLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using framework::dm;

TfrmSet::TfrmSet(QWidget* owner) : TfrmBaseEdit(owner) {
    MPanel1 = add<framework::TMPanel>(u"MPanel1"_s, clientArea());
    MPanel1->setFixedHeight(80);
    auto* grid = new QGridLayout(MPanel1);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(16);
    company = addBox(u"company"_s, u"公司名称"_s, u"公司名称"_s, lblCompany);
    book = addBox(u"book"_s, u"管理类型(比如图书/工具)"_s, u"管理类型"_s, lblBook);
    QQ = addBox(u"QQ"_s, u"我的QQ(保存后不可修改)"_s, QString(), lblQQ);
    // Column 3, right of the three boxes, takes the spare width, so the boxes keep their fixed
    // width on the left.
    grid->setColumnStretch(3, 1);
    company->setShadow(true);
    book->setShadow(true);
    setTabOrder(company, book);
    setTabOrder(book, QQ);

    WebBrowser1 = new platform::WebPage(clientArea());
    WebBrowser1->setObjectName(u"WebBrowser1"_s);
    WebBrowser1->setAccessibleName(u"网页"_s);
    registerComponent(WebBrowser1, u"TWebBrowser"_s);

    clientLayout()->addWidget(MPanel1);
    clientLayout()->addWidget(WebBrowser1, 1);
}

framework::TMcxTextEdit* TfrmSet::addBox(const QString& name, const QString& label,
                                         const QString& hint, framework::TMLabel*& labelOut) {
    auto* grid = static_cast<QGridLayout*>(MPanel1->layout());
    // Each box takes the next free column. The first call finds no item at (0, 0) and uses column
    // 0; later calls use the column count. Company, book and QQ thus land in columns 0, 1 and 2.
    const int column =
        grid->columnCount() > 0 && grid->itemAtPosition(0, 0) ? grid->columnCount() : 0;
    labelOut = add<framework::TMLabel>(u"lbl"_s + name, MPanel1);
    labelOut->setText(label);
    auto* box = add<framework::TMcxTextEdit>(name, MPanel1);
    box->setFixedWidth(BoxWidth);
    if (!hint.isEmpty())
        box->setHint(hint);
    labelOut->setFocusControl(box);
    grid->addWidget(labelOut, 0, column);
    grid->addWidget(box, 1, column);
    return box;
}

void TfrmSet::FormCreate() {
    TfrmBaseEdit::FormCreate();
    TableName = u"param"_s;
    ViewName = u"param"_s;
}

void TfrmSet::FormShow() {
    TfrmBaseEdit::FormShow();
    // lockQq reads the box's text, so it runs only after the base class's FormShow.
    lockQq();
    company->setFocus();
    // The number as the main window last loaded it, not what is typed in the box.
    WebBrowser1->navigateWhenShown(platform::qqPageUrl(dm().QqNumber));
}

void TfrmSet::lockQq() {
    // Any stored text locks the box, blanks included.
    if (QQ->text().isEmpty())
        return;
    QQ->setReadOnly(true);
    QQ->setButtonFaceBackground(true);
}
