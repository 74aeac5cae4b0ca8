#pragma once

#include "McxControl.h"

#include <QPushButton>
#include <functional>

namespace framework {

// The push button. A click by the user (or Enter/Esc on the form) runs the click handler
// guarded: an error shows in the default error box and the form stays open. Click() from code
// runs the same handler directly, so an error reaches the caller.
class TMcxButton : public QPushButton, public McxControl {
    Q_OBJECT
public:
    explicit TMcxButton(QWidget* parent = nullptr);
    TMcxButton(const QString& caption, QWidget* parent);

    // Forms bind a lambda that calls their virtual handler, so the most derived one runs.
    void setOnClick(std::function<void()> handler);
    bool hasOnClick() const { return static_cast<bool>(onClick_); }
    void Click();

    QString MFld; // on a list form's delete button: the column that names the row

private:
    std::function<void()> onClick_;
};

} // namespace framework
