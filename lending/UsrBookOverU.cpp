/*
 * Lists overdue lendings, or with the due-soon box ticked the lendings due soon, from bill_lend
 * through one of two views chosen at each refresh. The list is browse-only; the constructor sets
 * up the lend date range, the box, two extra buttons and the columns, and FormCreate sets table,
 * view and order. After each open the export and print buttons follow the row count and the box.
 * Export writes the grid's columns of the open query as CSV; print builds reminders from the same
 * rows.
 */
#include "UsrBookOverU.h"

#include "NewerSchema.h"
#include "Reminders.h"
#include "framework/DataModule.h"
#include "platform/gui/Ui.h"
#include "platform/os/Clock.h"

#include <QGridLayout>
#include <QPrinter>
#include <QSaveFile>

using namespace Qt::StringLiterals;

TfrmUsrBookOver::TfrmUsrBookOver(QWidget* owner) : TfrmBaseList(owner) {
    lending::makeBrowseOnly(*this);
    ADOQueryMain.setDeclaredFields(lending::lendingFields(true));

    btnExport = addMenuButton(u"btnExport"_s, u"导出"_s);
    btnExport->setOnClick([this] { btnExportClick(); });
    btnPrint = addMenuButton(u"btnPrint"_s, u"打印催还单"_s);
    btnPrint->setMinimumWidth(100);
    btnPrint->setOnClick([this] { btnPrintClick(); });

    // The box sits in row 1 just past the date range's columns, and the column after it stretches
    // so the filters stay to the left.
    QGridLayout* grid = lending::filterGrid(*this);
    fromdtRange = lending::addDateRange(*this, 0, u"McxDateEdit1"_s, u"McxDateEdit2"_s, u"fromdt"_s,
                                        u"借出时间"_s);
    cbDueSoon = add<framework::TMcxCheckBox>(u"cbDueSoon"_s, pnlFilter);
    cbDueSoon->setText(u"即将到期"_s);
    cbDueSoon->setAccessibleName(u"即将到期"_s);
    cbDueSoon->setOnClick([this] { cbDueSoonClick(); });
    grid->addWidget(cbDueSoon, 1, lending::DateRangeColumns + 1);
    grid->setColumnStretch(lending::DateRangeColumns + 2, 1);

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
    lending::enableWithSchema(cbDueSoon, true);
}

void TfrmUsrBookOver::btnRefreshClick() {
    // ViewName is set on every refresh, so the box's state at that moment picks the view;
    // FormCreate's value only covers the first open.
    ViewName = cbDueSoon->isChecked() ? u"v_bill_lend_due"_s : u"v_bill_lend_over"_s;
    TfrmBaseList::btnRefreshClick();
}

void TfrmUsrBookOver::ADOQueryMainAfterOpen() {
    TfrmBaseList::ADOQueryMainAfterOpen();
    const bool hasRows = ADOQueryMain.recordCount() > 0;
    btnExport->setEnabled(hasRows);
    // Reminders are for what is overdue, not for what is only due soon.
    btnPrint->setEnabled(hasRows && !cbDueSoon->isChecked());
}

// A tick or untick takes effect at once through the same refresh path as the button.
void TfrmUsrBookOver::cbDueSoonClick() {
    btnRefresh->Click();
}

void TfrmUsrBookOver::btnExportClick() {
    // The suggested name is the list kind followed by today's date in yyyy-MM-dd and the .csv
    // extension.
    const QString name = (cbDueSoon->isChecked() ? u"即将到期-"_s : u"超期未归还-"_s) +
                         platform::clock().today().toString(u"yyyy-MM-dd"_s) + u".csv"_s;
    const QString path =
        platform::ui().chooseSaveFile(this, btnExport->text(), name, u"CSV (*.csv)"_s);
    // An empty path means the dialog was cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    const QByteArray csv = lending::csvOf(ADOQueryMain, grdMain->columns());
    // Open, a full-length write and commit must all succeed; any failure shows the path with the
    // file's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
        platform::ui().information(this, u"无法写入文件 "_s + path + u"："_s + file.errorString());
        return;
    }
    StatusBar1->setPanelText(0, u"已导出 %1 行到 %2"_s.arg(ADOQueryMain.recordCount()).arg(path));
}

void TfrmUsrBookOver::btnPrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(btnPrint->text());
    printer.setPageSize(QPageSize(QPageSize::A4));
    // A cancelled printer dialog returns before any reminder is built.
    if (!platform::ui().choosePrinter(this, printer))
        return;
    // Reminders come from the rows now open, which are the overdue ones because the button is
    // enabled only with the box unticked.
    const auto reminders = lending::remindersOf(ADOQueryMain);
    lending::printReminders(printer, framework::dm().CompanyName, framework::dm().ItemKind,
                            reminders, platform::clock().today());
    StatusBar1->setPanelText(0, u"已打印 %1 人的催还单"_s.arg(reminders.size()));
}
