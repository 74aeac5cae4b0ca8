#pragma once

#include "framework/BaseEditU.h"
#include "framework/MLabel.h"
#include "framework/MPanel.h"
#include "framework/McxTextEdit.h"

// One person of base_usr: the name, which is required, and its pinyin.
class TfrmUsrEdit : public framework::TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmUsrEdit(QWidget* owner = nullptr);

    framework::TMPanel* MPanel1;
    framework::TMLabel* lblUsr;
    framework::TMcxTextEdit* usr; // required, hint "姓名"
    framework::TMLabel* lblPy;
    framework::TMcxTextEdit* py;

    void FormCreate() override;
    void FormShow() override; // the load, then the focus on usr

    static constexpr int FormWidth = 589;
    static constexpr int FormHeight = 169;
    static constexpr int BoxWidth = 257;
};
