/*
 * Moves values between the edit form's controls and the query's columns, and guards them. Each
 * function tells a control's kind by trying the six classes in one fixed order and works on the
 * column whose name equals the control's name; other kinds fall through every test. Binding
 * depends on the Tag, required fields on the shadow mark, and length limits on the column's
 * declared size in the open result.
 */
#include "EditBinding.h"

#include "McxCheckBox.h"
#include "McxComboBox.h"
#include "McxControl.h"
#include "McxDateEdit.h"
#include "McxMemo.h"
#include "McxTextEdit.h"
#include "Mcxspinedit.h"
#include "TextLimit.h"

#include <QLineEdit>

namespace framework {

namespace {

bool isBoundKind(const platform::Component& c) {
    return c.as<TMcxTextEdit>() || c.as<TMcxComboBox>() || c.as<TMcxMemo>() ||
           c.as<TMcxspinedit>() || c.as<TMcxDateEdit>() || c.as<TMcxCheckBox>();
}

} // namespace

bool isBound(const platform::Component& component) {
    return isBoundKind(component) && component.tag() != UnboundTag;
}

void loadControl(const platform::Component& c, platform::Query& query) {
    // The column is looked up before the row check, so a missing column raises even on an empty
    // result.
    const platform::Field field = query.fieldByName(c.name());
    // A row deleted since the caller chose it reads as nulls.
    const bool noRow = query.recordCount() == 0;
    if (auto* edit = c.as<TMcxTextEdit>())
        edit->setText(noRow ? QString() : field.asString());
    else if (auto* combo = c.as<TMcxComboBox>())
        combo->setText(noRow ? QString() : field.asString());
    else if (auto* memo = c.as<TMcxMemo>())
        memo->setText(noRow ? QString() : field.asString());
    else if (auto* spin = c.as<TMcxspinedit>())
        spin->setValue(noRow ? 0 : field.asInteger());
    else if (auto* date = c.as<TMcxDateEdit>())
        date->setDateTime(noRow || field.isNull() ? QDateTime() : field.asDateTime());
    else if (auto* check = c.as<TMcxCheckBox>())
        check->setChecked(!noRow && field.asBoolean());
}

void writeControl(const platform::Component& c, platform::Query& query) {
    if (auto* edit = c.as<TMcxTextEdit>()) {
        // Only text edits honour KeepIfEmptyTag; a combo box with that Tag still writes its empty
        // text. No other Tag is checked here, so an UnboundTag control passed in is written too.
        if (c.tag() == KeepIfEmptyTag && edit->text().isEmpty())
            return;
        query.fieldByName(c.name()).setAsString(edit->text());
    } else if (auto* combo = c.as<TMcxComboBox>()) {
        query.fieldByName(c.name()).setAsString(combo->text());
    } else if (auto* memo = c.as<TMcxMemo>()) {
        query.fieldByName(c.name()).setAsString(memo->text());
    } else if (auto* spin = c.as<TMcxspinedit>()) {
        query.fieldByName(c.name()).setAsInteger(spin->value());
    } else if (auto* date = c.as<TMcxDateEdit>()) {
        query.fieldByName(c.name()).setAsDateTime(date->dateTime());
    } else if (auto* check = c.as<TMcxCheckBox>()) {
        query.fieldByName(c.name()).setAsBoolean(check->isChecked());
    }
}

void limitToColumn(const platform::Component& c, const platform::Query& query) {
    QLineEdit* box = c.as<TMcxTextEdit>();
    if (auto* combo = c.as<TMcxComboBox>())
        box = combo->lineEdit(); // none for a fixed list
    if (!box || !isBound(c))
        return;
    const int column = query.fieldIndex(c.name());
    // A control with no column of its name in the result keeps whatever limit it has.
    if (column < 0)
        return;
    const platform::FieldDef def = query.fieldDef(column);
    const bool limited = def.kind == platform::FieldKind::Text && def.size > 0;
    // Example: a text column of size 20 holding 15 characters gets limit 20; one already holding
    // 25 gets 0, no limit; a non-text or sizeless column also gets 0.
    limitTextLength(box, limited && box->text().size() <= def.size ? def.size : 0);
}

bool isRequiredAndEmpty(const platform::Component& c) {
    if (!isBound(c) || !c.shadow())
        return false;
    if (auto* edit = c.as<TMcxTextEdit>())
        return edit->text().isEmpty();
    if (auto* combo = c.as<TMcxComboBox>())
        return combo->text().isEmpty();
    if (auto* memo = c.as<TMcxMemo>())
        return memo->text().isEmpty();
    // Spin and date controls are judged by their shown text, not by their value.
    if (auto* spin = c.as<TMcxspinedit>())
        return spin->text().isEmpty();
    if (auto* date = c.as<TMcxDateEdit>())
        return date->text().isEmpty();
    // Check boxes, and any kind not listed, reach here.
    return false;
}

void lockControl(const platform::Component& c) {
    if (auto* edit = c.as<TMcxTextEdit>()) {
        edit->setReadOnly(true);
        edit->setButtonFaceBackground(true);
    } else if (auto* combo = c.as<TMcxComboBox>()) {
        combo->setReadOnly(true);
        combo->setButtonFaceBackground(true);
    } else if (auto* memo = c.as<TMcxMemo>()) {
        memo->setReadOnly(true);
        memo->setButtonFaceBackground(true);
    } else if (auto* spin = c.as<TMcxspinedit>()) {
        spin->setReadOnly(true);
        spin->setButtonFaceBackground(true);
    } else if (auto* date = c.as<TMcxDateEdit>()) {
        date->setReadOnly(true);
        date->setButtonFaceBackground(true);
    } else if (auto* check = c.as<TMcxCheckBox>()) {
        check->setReadOnly(true);
        check->setButtonFaceBackground(true);
    }
}

} // namespace framework
