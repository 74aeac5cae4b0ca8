/*
 * Each button routes its clicked signal through platform::bindEvent into Click, which runs the
 * stored handler; without one, clicks do nothing. Setting a handler replaces the earlier one.
 */
#include "McxButton.h"

#include "platform/gui/Ui.h"

using namespace Qt::StringLiterals;

namespace framework {

TMcxButton::TMcxButton(QWidget* parent) : TMcxButton(QString(), parent) {}

TMcxButton::TMcxButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), McxControl(this, u"TMcxButton"_s) {
    platform::bindEvent(this, &QPushButton::clicked, this, [this] { Click(); });
}

void TMcxButton::setOnClick(std::function<void()> handler) {
    onClick_ = std::move(handler);
}

void TMcxButton::Click() {
    if (onClick_)
        onClick_();
}

} // namespace framework
