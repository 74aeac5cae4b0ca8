#pragma once

#include "ScanSaves.h"
#include "framework/BaseToolU.h"
#include "framework/MLabel.h"
#include "framework/MPanel.h"
#include "framework/McxTextEdit.h"

class QListWidget;
class QTreeWidget;

// The scan desk: lending out and taking back with a barcode scanner, without the mouse. The
// scanner types an item's number and Enter into edtScan; an available item then asks for the
// borrower (the lend-out form's quick filter, Enter takes the first match, Enter again lends),
// a lent one shows its lending (Enter takes it back). Esc cancels the step under way. The
// saves are the lend-out and return forms' own; lstLog lists what was done in this showing.
class TfrmScan : public framework::TfrmBaseTool {
    Q_OBJECT
public:
    explicit TfrmScan(QWidget* owner = nullptr);

    // What the desk waits for.
    enum class Step {
        Scan,     // an item number in edtScan
        Pick,     // one of several items with the scanned number, in lstPick
        Borrower, // the borrower for an available item: edtPy narrows lstUsr
        Lend,     // Enter lends the item to the borrower taken
        Return,   // Enter takes the lent item back
    };

    framework::TMPanel* pnlMain;
    framework::TMLabel* lblScan;
    framework::TMcxTextEdit* edtScan; // the scanned or typed item number
    framework::TMLabel* lblMessage;   // what the desk has to say; never a box
    framework::TMLabel* lblItem;      // the item found and its state
    QListWidget* lstPick;             // the items sharing the scanned number
    framework::TMLabel* lblUsr;
    framework::TMcxTextEdit* edtPy; // the borrower quick filter, name or pinyin
    QListWidget* lstUsr;            // the people it matches, the first one highlighted
    framework::TMLabel* lblLog;
    QTreeWidget* lstLog; // time, number, name, person, lent or returned

    void FormCreate() override; // the number's label after the item kind
    void FormShow() override;
    virtual void edtScanEnter();
    virtual void edtPyPropertiesChange();
    // Esc: the step under way is cancelled; while waiting for a scan it closes the desk.
    virtual void CancelStep();

    Step step() const { return step_; }
    const lending::ScannedItem& item() const { return item_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enter();
    void takeItem(const lending::ScannedItem& item);
    void takeBorrower();
    void lend();
    void takeBack();
    void loadBorrowers();
    void showStep(Step step);
    void waitForScan(const QString& message, bool problem);
    void tell(const QString& message, bool problem = false);
    void addLog(const QString& person, const QString& what);

    Step step_ = Step::Scan;
    lending::ScannedItem item_;
    QList<lending::ScannedItem> picks_;
    lending::OpenLending lending_;
    QString borrower_;
    bool moved_ = false; // the user chose among the borrowers with the arrow keys
};
