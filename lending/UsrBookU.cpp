/*
 * Shows one person's lending history from v_bill_lend, browse-only, with ranges on lend and return
 * dates and a box for unreturned lendings. The person reaches the list through edtUsr, which stays
 * hidden but is tagged as a filter on usr. Each refresh rebuilds FixedWhere from the box before
 * the base list's own refresh.
 */
#include "UsrBookU.h"

#include "framework/DataModule.h"

#include <QGridLayout>

using namespace Qt::StringLiterals;

TfrmUsrBook::TfrmUsrBook(QWidget* owner) : TfrmBaseList(owner) {
    lending::makeBrowseOnly(*this);
    ADOQueryMain.setDeclaredFields(lending::lendingFields(true));

    QGridLayout* grid = lending::filterGrid(*this);
    fromdtRange = lending::addDateRange(*this, 0, u"McxDateEdit1"_s, u"McxDateEdit2"_s, u"fromdt"_s,
                                        u"借出时间"_s);
    // The second range starts one column past the first range's columns, leaving one column
    // between the two.
    backdtRange = lending::addDateRange(*this, lending::DateRangeColumns + 1, u"McxDateEdit3"_s,
                                        u"McxDateEdit4"_s, u"backdt"_s, u"实际归还时间"_s);
    edtUsr = add<framework::TMcxTextEdit>(u"edtUsr"_s, pnlFilter);
    // Though hidden, the box is tagged as a filter, so the name the caller puts in still narrows
    // the list.
    edtUsr->setTag(framework::FilterTag);
    edtUsr->MFld = u"usr"_s;
    edtUsr->MEqual = true;
    edtUsr->setAccessibleName(u"姓名"_s);
    edtUsr->hide();
    cbBackdtNull = add<framework::TMcxCheckBox>(u"cbBackdtNull"_s, pnlFilter);
    cbBackdtNull->setText(u"未归还"_s);
    cbBackdtNull->setAccessibleName(u"未归还"_s);
    cbBackdtNull->setOnClick([this] { cbBackdtNullClick(); });
    // Both ranges plus their gap columns take 2 × (DateRangeColumns + 1) columns; with
    // DateRangeColumns of 3 the box lands in column 8 and column 9 stretches.
    const int last = 2 * (lending::DateRangeColumns + 1);
    grid->addWidget(cbBackdtNull, 1, last);
    grid->setColumnStretch(last + 1, 1);

    grdMain->addColumn(u"ono"_s, u"编号"_s, 150);
    grdMain->addColumn(u"onm"_s, u"名称"_s, 200);
    grdMain->addColumn(u"fromdt"_s, u"借出时间"_s, 120);
    grdMain->addColumn(u"todt"_s, u"最迟归还时间"_s, 120);
    grdMain->addColumn(u"backdt"_s, u"实际归还时间"_s, 120);
    grdMain->addColumn(u"rem1"_s, u"借出说明"_s, 200);
    grdMain->addColumn(u"rem2"_s, u"归还说明"_s, 200);
    grdMain->addColumn(u"odt1"_s, u"借出操作时间"_s, 200);
    grdMain->addColumn(u"odt2"_s, u"归还操作时间"_s, 200);
}

void TfrmUsrBook::FormCreate() {
    TfrmBaseList::FormCreate();
    TableName = u"bill_lend"_s;
    ViewName = u"v_bill_lend"_s;
    OrderText = u" order by fromdt desc"_s;
    const QString kind = framework::dm().ItemKind;
    grdMain->setColumnCaption(u"ono"_s, kind + u"编号"_s);
    grdMain->setColumnCaption(u"onm"_s, kind + u"名称"_s);
}

void TfrmUsrBook::btnRefreshClick() {
    // FixedWhere is replaced on every refresh, so unticking clears the condition rather than
    // leaving it in place.
    FixedWhere = cbBackdtNull->isChecked() ? u" and backdt is null"_s : QString();
    TfrmBaseList::btnRefreshClick();
}

void TfrmUsrBook::cbBackdtNullClick() {
    btnRefresh->Click();
}
