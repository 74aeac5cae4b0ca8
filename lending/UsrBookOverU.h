#pragma once

#include "LioU.h"
#include "framework/McxCheckBox.h"

// The lendings not returned in time, over all items and people, newest first. Which lendings
// count as overdue is the view v_bill_lend_over's rule; the list adds only a range on the
// lend date. With "即将到期" ticked it lists the lendings due within the next three days
// instead (the view v_bill_lend_due). Its rows go out as a CSV file ("导出") and, when they are
// the overdue ones, as reminder pages, one per person ("打印催还单").
class TfrmUsrBookOver : public framework::TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmUsrBookOver(QWidget* owner = nullptr);

    lending::DateRange fromdtRange;     // McxDateEdit1 ~ McxDateEdit2, "借出时间"
    framework::TMcxCheckBox* cbDueSoon; // "即将到期"; off on a file without the due-soon view
    framework::TMcxButton* btnExport;   // "导出"
    framework::TMcxButton* btnPrint;    // "打印催还单"

    void FormCreate() override;
    void btnRefreshClick() override; // the overdue or the due-soon view, as the box says
    void ADOQueryMainAfterOpen() override;
    virtual void cbDueSoonClick();
    virtual void btnExportClick();
    virtual void btnPrintClick();
};
