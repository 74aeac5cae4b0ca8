/*
 * Edits one row of base_usr: name and pinyin boxes sit side by side under their labels in a grid.
 * FormCreate points the form at base_usr for both table and view, and FormShow puts the focus on
 * the name after the base class's own show step.
 */
#include "UsrEditU.h"

#include <QGridLayout>

using namespace Qt::StringLiterals;
using framework::TMcxTextEdit;
using framework::TMLabel;

TfrmUsrEdit::TfrmUsrEdit(QWidget* owner) : TfrmBaseEdit(owner) {
    resize(FormWidth, FormHeight);

    MPanel1 = add<framework::TMPanel>(u"MPanel1"_s, clientArea());
    auto* grid = new QGridLayout(MPanel1);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(2);

    lblUsr = add<TMLabel>(u"lblUsr"_s, MPanel1);
    lblUsr->setText(u"姓名"_s);
    usr = add<TMcxTextEdit>(u"usr"_s, MPanel1);
    usr->setHint(u"姓名"_s);
    usr->setShadow(true);
    lblUsr->setFocusControl(usr);
    lblPy = add<TMLabel>(u"lblPy"_s, MPanel1);
    lblPy->setText(u"拼音"_s);
    py = add<TMcxTextEdit>(u"py"_s, MPanel1);
    lblPy->setFocusControl(py);

    // Both boxes get one fixed width so the two columns line up.
    for (TMcxTextEdit* box : {usr, py})
        box->setFixedWidth(BoxWidth);
    grid->addWidget(lblUsr, 0, 0);
    grid->addWidget(usr, 1, 0);
    grid->addWidget(lblPy, 0, 1);
    grid->addWidget(py, 1, 1);
    // The extra column and row take the spare space, keeping the boxes at the top left.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    setTabOrder(usr, py);

    clientLayout()->addWidget(MPanel1, 1);
}

void TfrmUsrEdit::FormCreate() {
    TfrmBaseEdit::FormCreate();
    TableName = u"base_usr"_s;
    ViewName = u"base_usr"_s;
}

void TfrmUsrEdit::FormShow() {
    TfrmBaseEdit::FormShow();
    usr->setFocus();
}
