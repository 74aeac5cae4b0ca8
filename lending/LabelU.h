#pragma once

#include "framework/BaseToolU.h"
#include "framework/MLabel.h"
#include "framework/MPanel.h"
#include "framework/Mcxspinedit.h"
#include "platform/os/LabelSheet.h"

namespace platform {
class DataGrid;
}

// Printing item labels: the number as a Code 128 barcode, the number under it and the item's
// name, on an A4 sheet of label cells whose columns, rows and margins the user sets, to a
// printer or a PDF file as the print dialog chooses. The caller sets Labels.
class TfrmLabel : public framework::TfrmBaseTool {
    Q_OBJECT
public:
    explicit TfrmLabel(QWidget* owner = nullptr);

    QList<platform::LabelText> Labels;
    platform::LabelPrintResult LastPrint; // what the last print put on paper

    framework::TMcxButton* btnPrint; // "打印", the default button
    framework::TMPanel* pnlMain;
    framework::TMLabel* lblCount;
    framework::TMcxspinedit* edtColumns;
    framework::TMcxspinedit* edtRows;
    framework::TMcxspinedit* edtTop;
    framework::TMcxspinedit* edtBottom;
    framework::TMcxspinedit* edtLeft;
    framework::TMcxspinedit* edtRight;

    void FormShow() override;
    virtual void btnPrintClick();
    // The sheet as the boxes set it.
    platform::LabelSheetLayout SheetLayout() const;

private:
    void showCount();
};

namespace lending {

// The labels of the catalogue's rows in the order shown: the selected rows when the user
// selected several, otherwise every row shown.
QList<platform::LabelText> labelsOfGrid(const platform::DataGrid& grid);

} // namespace lending
