#pragma once

#include "framework/BaseEditU.h"
#include "framework/MLabel.h"
#include "framework/MPanel.h"
#include "framework/McxMemo.h"
#include "framework/McxTextEdit.h"
#include "framework/Mcxspinedit.h"

class QGridLayout;

// The item editor: one base_book row. The name is required; the loan days start at 1 for a new
// item and take any whole number, 0 and negatives included. Status is never written: a new item
// is in use by the column's default.
class TfrmBookEdit : public framework::TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmBookEdit(QWidget* owner = nullptr);

    framework::TMPanel* pnlMain;
    framework::TMLabel* lblOnm;
    framework::TMcxTextEdit* onm;
    framework::TMLabel* lblOno;
    framework::TMcxTextEdit* ono;
    framework::TMLabel* lblDays;
    framework::TMcxspinedit* days;
    framework::TMLabel* lblPy;
    framework::TMcxTextEdit* py;
    framework::TMLabel* lblRemark;
    framework::TMcxMemo* remark;

    void FormCreate() override; // table names, the item-kind captions and the name's hint
    void FormShow() override;   // the load, then the focus on the name

private:
    // A label and its control in the grid: the label at (row, column), the control after it.
    template <class T>
    T* field(const QString& name, framework::TMLabel*& label, const QString& labelName, int row,
             int column, int span = 1);

    QGridLayout* grid_;
};
