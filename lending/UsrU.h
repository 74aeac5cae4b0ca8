#pragma once

#include "framework/BaseListU.h"
#include "framework/MLabel.h"
#include "framework/McxTextEdit.h"

// The people who borrow (base_usr), in name order, filtered by name and pinyin. People are
// deleted, not disabled; "借还记录" lists the current person's lendings.
class TfrmUsr : public framework::TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmUsr(QWidget* owner = nullptr);

    framework::TMcxButton* btnLio; // "借还记录"
    framework::TMLabel* lblUsr;
    framework::TMcxTextEdit* McxTextEdit2; // name, by containment
    framework::TMLabel* lblPy;
    framework::TMcxTextEdit* McxTextEdit4; // pinyin, by containment

    void FormCreate() override;
    void btnNewClick() override;
    void btnEditClick() override;
    void ADOQueryMainAfterOpen() override; // "借还记录" only when there are rows
    virtual void btnLioClick();

private:
    void openEditor(const framework::TMcxButton* pressed, const QString& key);
};
