#pragma once

#include "BaseToolU.h"

namespace framework {

// The generic editor of one record: on show it loads the row RecordKey names from ViewName
// into the controls named like its columns; Save checks the required controls, writes them
// into the row of TableName (a new row for the key "0"), posts it and ends with SavedResult.
class TfrmBaseEdit : public TfrmBaseTool {
    Q_OBJECT
public:
    explicit TfrmBaseEdit(QWidget* owner = nullptr);

    TMcxButton* btnSave; // "保存", the default button: Enter presses it
    // For concrete forms that fill combo lists from the database; never opened here.
    platform::Query ADOQueryComboBox;
    // When set, the show step hides Save and locks each control it loads.
    bool ReadOnlyMode = false;

    void FormCreate() override;
    void FormShow() override; // the load
    virtual void btnSaveClick();

    // The two steps of the save, for forms that change other rows between them.
    // The required check: false after telling the user about the first empty required
    // control, or the first date box whose text is no date, and moving the focus to it.
    virtual bool CheckRequired();
    // The write: the row selected again by key, every bound control written, posted; the
    // dialog ends with SavedResult.
    virtual void Write();
};

} // namespace framework
