#pragma once

#include "LendingSave.h"
#include "framework/BaseEditU.h"
#include "framework/MLabel.h"
#include "framework/MPanel.h"
#include "framework/McxDateEdit.h"
#include "framework/McxTextEdit.h"
#include "framework/Mcxspinedit.h"
#include "platform/gui/DataGrid.h"

#include <QDate>

// Renewing a lending: a new bill_renew row with the lending's old and new latest return dates
// and a note, and the lending's todt moved to the new date, in one transaction. The caller sets
// bookid, lendid and LoanDays; the form proposes the later of today and the current latest
// return date plus the loan days, and lists the lending's earlier renewals.
class TfrmRenew : public framework::TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmRenew(QWidget* owner = nullptr);

    qint64 LoanDays = 0; // the item's loan period; 0 or less proposes no new date
    QString bookid;      // the item's key, for the check at saving

    framework::TMPanel* pnlMain;
    framework::TMLabel* lblOldtodt;
    framework::TMcxDateEdit* oldtodt; // the lending's latest return date, read-only
    framework::TMLabel* lblNewtodt;
    framework::TMcxDateEdit* newtodt;
    framework::TMLabel* lblRem;
    framework::TMcxTextEdit* rem;
    framework::TMcxDateEdit* odt;    // hidden: when the form was opened
    framework::TMcxspinedit* lendid; // hidden: the lending renewed
    framework::TMLabel* lblRenewals;
    platform::DataGrid* grdRenew; // the lending's earlier renewals
    platform::Query ADOQueryRenew;

    void FormCreate() override;
    void FormShow() override; // the lending's dates, the proposal, the earlier renewals
    void btnSaveClick() override;
    void done(int result) override;

    // The proposal: the later of today and the current latest return date (today when there is
    // none), plus the loan days; none for 0 loan days or less.
    static QDate proposedDate(const QDate& today, const QDate& currentLatest, qint64 loanDays);
    // 新最迟归还日期必须晚于借出日期！
    static QString notAfterLendDateMessage();
    // An item marked lent whose lending record is missing (data written outside the program).
    static QString noOpenLendingMessage(const QString& itemName);

private:
    QString lendingRefusal();
    void writeLending();

    QDate lendDate_;
    lending::LendingSave save_;
};
