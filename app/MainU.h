#pragma once

#include "framework/BaseU.h"
#include "framework/MPanel.h"
#include "framework/McxButton.h"
#include "platform/os/HomePage.h"

class QStatusBar;

namespace platform {
class WebPage;
}

// The home screen: the six buttons that open the working forms, and the maker's web page.
class TfrmMain : public framework::TfrmBase {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* owner = nullptr);

    QStatusBar* StatusBar1;
    framework::TMPanel* MPanel1;
    framework::TMcxButton* btnBook;
    framework::TMcxButton* btnUsr;
    framework::TMcxButton* btnOver;
    framework::TMcxButton* btnSet;
    framework::TMcxButton* btnLink;
    framework::TMcxButton* btnScan;
    platform::WebPage* WebBrowser1;

    void LoadParams();
    void CreateDesktopShortcut();

    // The four figures of our own home page, counted on the program's connection.
    static platform::HomeFigures ReadHomeFigures();
    // The statements ReadHomeFigures counts, in the order of HomeFigures.
    static QStringList homeFigureStatements();

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    virtual void btnBookClick();
    virtual void btnUsrClick();
    virtual void btnOverClick();
    virtual void btnSetClick();
    virtual void btnLinkClick();
    virtual void btnScanClick();

    static constexpr int ButtonWidth = 141;
    static constexpr int ButtonHeight = 39;

private:
    framework::TMcxButton* addButton(const QString& name, const QString& caption);
};
