#include "UsrBookOverU.h"

#include "framework/DataModule.h"

#include <QGridLayout>

using namespace Qt::StringLiterals;

TfrmUsrBookOver::TfrmUsrBookOver(QWidget* owner) : TfrmBaseList(owner) {
    lending::makeBrowseOnly(*this);
    ADOQueryMain.setDeclaredFields(lending::lendingFields(true));

    QGridLayout* grid = lending::filterGrid(*this);
    fromdtRange = lending::addDateRange(*this, 0, u"McxDateEdit1"_s, u"McxDateEdit2"_s, u"fromdt"_s,
                                        u"借出时间"_s);
    grid->setColumnStretch(lending::DateRangeColumns + 1, 1);

    grdMain->addColumn(u"ono"_s, u"编号"_s, 150);
    grdMain->addColumn(u"onm"_s, u"名称"_s, 200);
    grdMain->addColumn(u"usr"_s, u"姓名"_s, 150);
    grdMain->addColumn(u"fromdt"_s, u"借出时间"_s, 150);
    grdMain->addColumn(u"todt"_s, u"最迟归还时间"_s, 150);
    grdMain->addColumn(u"rem1"_s, u"借出说明"_s, 200);
    grdMain->addColumn(u"odt1"_s, u"借出操作时间"_s, 200);
}

void TfrmUsrBookOver::FormCreate() {
    TfrmBaseList::FormCreate();
    TableName = u"bill_lend"_s;
    ViewName = u"v_bill_lend_over"_s;
    OrderText = u" order by fromdt desc"_s;
    const QString kind = framework::dm().ItemKind;
    grdMain->setColumnCaption(u"ono"_s, kind + u"编号"_s);
    grdMain->setColumnCaption(u"onm"_s, kind + u"名称"_s);
}
