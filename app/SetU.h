/*
 * Declares the settings form: its panel of labels and boxes, the web page below them, and the
 * helpers that add a box and lock the QQ field.
 */
#pragma once

#include "framework/BaseEditU.h"
#include "framework/MLabel.h"
#include "framework/MPanel.h"
#include "framework/McxTextEdit.h"

namespace platform {
class WebPage;
}

// The settings row: company name, item kind and the QQ number, which locks once saved.
class TfrmSet : public framework::TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmSet(QWidget* owner = nullptr);

    framework::TMPanel* MPanel1;
    framework::TMLabel* lblCompany;
    framework::TMcxTextEdit* company;
    framework::TMLabel* lblBook;
    framework::TMcxTextEdit* book;
    framework::TMLabel* lblQQ;
    framework::TMcxTextEdit* QQ;
    platform::WebPage* WebBrowser1;

    void FormCreate() override;
    void FormShow() override;

    static constexpr int BoxWidth = 257;

private:
    // Adds a label above a box in the panel's next column and hands the label back through
    // labelOut.
    framework::TMcxTextEdit* addBox(const QString& name, const QString& label, const QString& hint,
                                    framework::TMLabel*& labelOut);
    void lockQq();
};
