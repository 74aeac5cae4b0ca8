#pragma once

#include "LioU.h"

// The lendings not returned in time, over all items and people, newest first. Which lendings
// count as overdue is the view v_bill_lend_over's rule; the list adds only a range on the
// lend date.
class TfrmUsrBookOver : public framework::TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmUsrBookOver(QWidget* owner = nullptr);

    lending::DateRange fromdtRange; // McxDateEdit1 ~ McxDateEdit2, "借出时间"

    void FormCreate() override;
};
