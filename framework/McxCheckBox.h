#pragma once

#include "McxControl.h"

#include <QCheckBox>
#include <functional>

namespace framework {

// The check box with its caption. Read-only keeps its ticked state against the user.
class TMcxCheckBox : public QCheckBox, public McxControl {
    Q_OBJECT
public:
    explicit TMcxCheckBox(QWidget* parent = nullptr);
    TMcxCheckBox(const QString& caption, QWidget* parent);

    // The click event: runs after each click, by the user or click(), once the state has
    // changed; an error it raises goes to the default error box.
    void setOnClick(std::function<void()> handler);

    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }

    QString MFld;
    bool MEqual = false;

protected:
    void nextCheckState() override;

private:
    std::function<void()> onClick_;
    bool readOnly_ = false;
};

} // namespace framework
