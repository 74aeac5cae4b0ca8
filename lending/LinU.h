#pragma once

#include "LendingSave.h"
#include "framework/BaseEditU.h"
#include "framework/MLabel.h"
#include "framework/MPanel.h"
#include "framework/McxDateEdit.h"
#include "framework/McxTextEdit.h"
#include "framework/Mcxspinedit.h"

// Taking an item back: closes its open bill_lend row (RecordKey) with the return date and a
// note. The save marks the item available and closes the lending in one transaction; what the
// lend-out wrote stays as it was.
class TfrmLin : public framework::TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmLin(QWidget* owner = nullptr);

    framework::TMPanel* pnlMain;
    framework::TMLabel* lblBackdt;
    framework::TMcxDateEdit* backdt;
    framework::TMLabel* lblRem2;
    framework::TMcxTextEdit* rem2;
    framework::TMcxDateEdit* odt2;   // hidden: when the form was opened
    framework::TMcxspinedit* bookid; // hidden: the item

    void FormCreate() override;
    void FormShow() override; // the load, then the moment of opening and today as return date
    void btnSaveClick() override;

    void done(int result) override;

private:
    QString itemRefusal();
    void writeItem();

    lending::LendingSave save_;
};
