#pragma once

#include "LioU.h"
#include "framework/McxCheckBox.h"
#include "framework/McxTextEdit.h"

// The lending records of one person, newest first, read from v_bill_lend with the item's
// number and name. The caller puts the person's name into the hidden edtUsr, which matches it
// exactly; "未归还" narrows the list to the lendings not yet returned.
class TfrmUsrBook : public framework::TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmUsrBook(QWidget* owner = nullptr);

    lending::DateRange fromdtRange;        // McxDateEdit1 ~ McxDateEdit2, "借出时间"
    lending::DateRange backdtRange;        // McxDateEdit3 ~ McxDateEdit4, "实际归还时间"
    framework::TMcxTextEdit* edtUsr;       // hidden: filled by the caller
    framework::TMcxCheckBox* cbBackdtNull; // "未归还"

    void FormCreate() override;
    // Sets FixedWhere from "未归还", then the list's own refresh.
    void btnRefreshClick() override;
    virtual void cbBackdtNullClick(); // refreshes at once
};
