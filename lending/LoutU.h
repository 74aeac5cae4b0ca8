#pragma once

#include "LendingSave.h"
#include "framework/BaseEditU.h"
#include "framework/MLabel.h"
#include "framework/MPanel.h"
#include "framework/McxComboBox.h"
#include "framework/McxDateEdit.h"
#include "framework/McxTextEdit.h"
#include "framework/Mcxspinedit.h"

// Lending an item out: a new bill_lend row with the borrower, the lend date, the latest return
// date and a note. The caller sets bookid, LoanDays and then the lend date. The save marks the
// item lent and appends the lending in one transaction.
class TfrmLout : public framework::TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmLout(QWidget* owner = nullptr);

    // The item's loan period; 0 or less proposes no latest return date. Set before the lend date.
    qint64 LoanDays = 0;

    framework::TMPanel* pnlMain;
    framework::TMLabel* lblUsr;
    framework::TMcxTextEdit* edtPy; // the borrower quick filter, not saved
    framework::TMcxComboBox* usr;
    framework::TMLabel* lblFromdt;
    framework::TMcxDateEdit* fromdt;
    framework::TMLabel* lblTodt;
    framework::TMcxDateEdit* todt;
    framework::TMLabel* lblRem1;
    framework::TMcxTextEdit* rem1;
    framework::TMcxDateEdit* odt1;   // hidden: when the form was opened
    framework::TMcxspinedit* bookid; // hidden: the item

    void FormCreate() override;
    void FormShow() override; // the load, the moment of opening, the borrower list
    void btnSaveClick() override;
    virtual void edtPyPropertiesChange();
    virtual void fromdtPropertiesChange(); // the latest-return-date rule
    // Fills the borrower list from base_usr through ADOQueryComboBox, the first one chosen.
    void LoadBorrowers();

    void done(int result) override;

private:
    QString itemRefusal();
    void writeItem();

    lending::LendingSave save_;
};
