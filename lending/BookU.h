#pragma once

#include "framework/BaseListU.h"
#include "framework/MLabel.h"
#include "framework/McxComboBox.h"
#include "framework/McxDateEdit.h"
#include "framework/McxTextEdit.h"

// The item catalogue: base_book by number, filtered by number, name, pinyin, borrower and the
// lend date. The hub of the lending work: items are added, edited, disabled and enabled here,
// lent out and taken back, and their lending history opened.
class TfrmBook : public framework::TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmBook(QWidget* owner = nullptr);

    framework::TMcxButton* btnLout;  // "借出"
    framework::TMcxButton* btnLin;   // "归还"
    framework::TMcxButton* btnLio;   // "借还记录"
    framework::TMcxButton* btnRenew; // "续借"; off on a file without renewals
    framework::TMcxButton* btnLabel; // "打印标签"

    framework::TMLabel* lblOno;
    framework::TMcxTextEdit* McxTextEdit1; // number contains
    framework::TMLabel* lblOnm;
    framework::TMcxTextEdit* McxTextEdit2; // name contains
    framework::TMLabel* lblPy;
    framework::TMcxTextEdit* McxTextEdit4; // pinyin contains
    framework::TMLabel* lblUsr;
    framework::TMcxComboBox* cbUsr; // borrower equals; the empty item stands for anyone
    framework::TMcxTextEdit* edtPy; // narrows the choices of cbUsr, no filter itself
    framework::TMLabel* lblFromdt;
    framework::TMcxDateEdit* McxDateEdit1; // lent from
    framework::TMLabel* lblTilde;
    framework::TMcxDateEdit* McxDateEdit2; // lent up to and including

    void FormCreate() override; // table, order and the item-kind captions
    void FormShow() override;   // the first refresh, then the borrower filter
    void ADOQueryMainAfterOpen() override;
    void btnNewClick() override;
    void btnEditClick() override;
    virtual void btnLoutClick();
    virtual void btnLinClick();
    virtual void btnLioClick();
    virtual void btnRenewClick();
    virtual void btnLabelClick();
    virtual void edtPyPropertiesChange();
    // Fills cbUsr: the empty item, then up to 200 people; the first match chosen when filtering.
    void LoadBorrowerFilter();

private:
    void buildFilters();
    void openEditor(const QString& key, const QString& buttonCaption);
    // The current row's columns, read as text.
    QString current(const QString& column);
};
