#pragma once

#include "McxControl.h"

#include <QComboBox>

namespace framework {

// The drop-down combo box with a list of text items. Free text by default: the user may type
// any text; in fixed-list mode only an item of the list can be chosen.
class TMcxComboBox : public QComboBox, public McxControl {
    Q_OBJECT
public:
    explicit TMcxComboBox(QWidget* parent = nullptr);

    void setFixedList(bool fixed);
    bool fixedList() const { return !isEditable(); }
    // Rows shown in the drop-down list.
    void setDropDownRows(int rows) { setMaxVisibleItems(rows); }
    int dropDownRows() const { return maxVisibleItems(); }

    // The item chosen or typed.
    QString text() const { return currentText(); }
    // Free text shows it as it is; a fixed list chooses the item equal to it, or none.
    void setText(const QString& text);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    QString MFld;
    bool MEqual = false;

    void showPopup() override;

signals:
    // PropertiesChange: every change of the text, by the user or by code.
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void editorReplaced();

    bool readOnly_ = false;
};

} // namespace framework
