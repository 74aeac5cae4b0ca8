#include "BaseEditU.h"

#include "DataModule.h"
#include "EditBinding.h"
#include "McxDateEdit.h"
#include "platform/gui/Ui.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace framework {

TfrmBaseEdit::TfrmBaseEdit(QWidget* owner)
    : TfrmBaseTool(owner), ADOQueryComboBox(&dm().ADOConnectionMain) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    btnSave = addMenuButton(u"btnSave"_s, u"保存"_s);
    btnSave->setOnClick([this] { btnSaveClick(); });
    btnSave->setDefault(true);
    setDefaultButton(btnSave);

    registerComponent(u"ADOQueryComboBox"_s, u"TADOQuery"_s);
}

void TfrmBaseEdit::FormCreate() {
    ReadOnlyMode = false;
}

void TfrmBaseEdit::FormShow() {
    if (ReadOnlyMode)
        btnSave->setVisible(false);
    ADOQueryMain.close();
    ADOQueryMain.setSql(u"select * from "_s + ViewName + u" where oid = "_s + RecordKey);
    ADOQueryMain.open();
    if (RecordKey != u"0"_s) {
        for (const platform::Component& component : components()) {
            if (!isBound(component))
                continue;
            loadControl(component, ADOQueryMain);
            if (ReadOnlyMode)
                lockControl(component);
        }
    }
    for (const platform::Component& component : components())
        limitToColumn(component, ADOQueryMain);
    // A form tagged -1 saves what it loaded as a new record: a copy.
    if (tag() == -1)
        RecordKey = u"0"_s;
}

void TfrmBaseEdit::btnSaveClick() {
    if (CheckRequired())
        Write();
}

bool TfrmBaseEdit::CheckRequired() {
    // In the order of the form: a date box whose text is no date stops the save as an empty
    // required box does, so a mistyped date is never saved as another one.
    for (const platform::Component& component : components()) {
        QString message;
        auto* date = component.as<TMcxDateEdit>();
        if (date && isBound(component) && !date->takeTyped())
            message = notADateMessage(*date);
        else if (isRequiredAndEmpty(component))
            message = component.hint() + u"不能为空！"_s;
        else
            continue;
        platform::ui().information(this, message);
        if (auto* control = qobject_cast<QWidget*>(component.object()))
            control->setFocus();
        return false;
    }
    return true;
}

void TfrmBaseEdit::Write() {
    ADOQueryMain.close();
    ADOQueryMain.setSql(u"select * from "_s + TableName + u" where oid = "_s + RecordKey);
    ADOQueryMain.open();
    // Editing an empty result (the row was deleted meanwhile) inserts, as append does.
    if (RecordKey == u"0"_s)
        ADOQueryMain.append();
    else
        ADOQueryMain.edit();
    for (const platform::Component& component : components()) {
        if (isBound(component))
            writeControl(component, ADOQueryMain);
    }
    ADOQueryMain.post();
    setModalResult(SavedResult);
}

} // namespace framework
