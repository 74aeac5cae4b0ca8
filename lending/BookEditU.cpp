/*
 * Item editor built on a grid. Each field() call registers a label and its control on pnlMain,
 * makes the label the control's buddy and places both in the grid. The constructor lays out the
 * rows and the tab order. FormCreate then sets the table and view and captions the labels with the
 * data module's item kind. FormShow does the base form's work before putting focus on the name.
 */
#include "BookEditU.h"

#include "framework/DataModule.h"

#include <QGridLayout>

using namespace Qt::StringLiterals;
using framework::dm;

TfrmBookEdit::TfrmBookEdit(QWidget* owner) : TfrmBaseEdit(owner) {
    resize(640, 300);
    pnlMain = add<framework::TMPanel>(u"pnlMain"_s, clientArea());
    pnlMain->setBorder(false);
    clientLayout()->addWidget(pnlMain);
    grid_ = new QGridLayout(pnlMain);
    grid_->setContentsMargins(12, 12, 12, 12);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(10);

    // Row by row: the name across the width; number, loan days and pinyin; the remarks.
    onm = field<framework::TMcxTextEdit>(u"onm"_s, lblOnm, u"lblOnm"_s, 0, 0, 5);
    onm->setShadow(true);
    ono = field<framework::TMcxTextEdit>(u"ono"_s, lblOno, u"lblOno"_s, 1, 0);
    days = field<framework::TMcxspinedit>(u"days"_s, lblDays, u"lblDays"_s, 1, 2);
    days->setValue(1); // a new item; a loaded one shows its own value
    py = field<framework::TMcxTextEdit>(u"py"_s, lblPy, u"lblPy"_s, 1, 4);
    remark = field<framework::TMcxMemo>(u"remark"_s, lblRemark, u"lblRemark"_s, 2, 0, 5);
    lblDays->setText(u"可借天数"_s);
    lblRemark->setText(u"备注"_s);
    grid_->setAlignment(lblRemark, Qt::AlignTop | Qt::AlignRight);
    // Only row 2, the remarks memo, takes spare height.
    grid_->setRowStretch(2, 1);
    // Columns 1 and 5 hold the number and pinyin boxes and share the extra width, while the days
    // box between them stays 90 pixels wide.
    grid_->setColumnStretch(1, 1);
    grid_->setColumnStretch(5, 1);
    days->setFixedWidth(90);

    setTabOrder(onm, ono);
    setTabOrder(ono, days);
    setTabOrder(days, py);
    setTabOrder(py, remark);
    // Tab runs through the fields in layout order and then to save and close.
    setTabOrder(remark, btnSave);
    setTabOrder(btnSave, btnClose);
}

template <class T>
T* TfrmBookEdit::field(const QString& name, framework::TMLabel*& label, const QString& labelName,
                       int row, int column, int span) {
    label = add<framework::TMLabel>(labelName, pnlMain);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* control = add<T>(name, pnlMain);
    label->setBuddy(control);
    grid_->addWidget(label, row, column);
    // The control starts one column right of its label and spans span columns, so the name with
    // span 5 fills columns 1 to 5 of row 0.
    grid_->addWidget(control, row, column + 1, 1, span);
    return control;
}

void TfrmBookEdit::FormCreate() {
    TfrmBaseEdit::FormCreate();
    TableName = u"base_book"_s;
    ViewName = u"base_book"_s;
    const QString kind = dm().ItemKind;
    // The item-kind word prefixes the captions, so the same editor names whatever kind the data
    // module holds.
    lblOnm->setText(kind + u"名称"_s);
    lblOno->setText(kind + u"编号"_s);
    lblPy->setText(kind + u"拼音"_s);
    // Labels name their controls; the name's hint is the word of its required message.
    for (auto* label : {lblOnm, lblOno, lblDays, lblPy, lblRemark})
        label->setFocusControl(label->buddy());
    onm->setHint(kind + u"名称"_s);
}

void TfrmBookEdit::FormShow() {
    TfrmBaseEdit::FormShow();
    onm->setFocus();
}
