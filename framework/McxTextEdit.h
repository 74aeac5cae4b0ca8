#pragma once

#include "McxControl.h"

#include <QLineEdit>

namespace framework {

// The single-line text editor.
class TMcxTextEdit : public QLineEdit, public McxControl {
    Q_OBJECT
public:
    explicit TMcxTextEdit(QWidget* parent = nullptr);

    QString MFld;        // the column a list filter restricts
    bool MEqual = false; // a list filter matches the column exactly, not by containment

signals:
    // PropertiesChange: every change of the text, by the user or by code.
    void changed();
};

} // namespace framework
