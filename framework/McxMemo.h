#pragma once

#include "McxControl.h"

#include <QPlainTextEdit>

namespace framework {

// The multi-line text editor. Tab moves on to the next control, as in the other editors.
class TMcxMemo : public QPlainTextEdit, public McxControl {
    Q_OBJECT
public:
    explicit TMcxMemo(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }

    QString MFld;

signals:
    void changed();
};

} // namespace framework
