#include "McxCheckBox.h"

using namespace Qt::StringLiterals;

namespace framework {

TMcxCheckBox::TMcxCheckBox(QWidget* parent) : TMcxCheckBox(QString(), parent) {}

TMcxCheckBox::TMcxCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), McxControl(this, u"TMcxCheckBox"_s) {
    platform::bindEvent(this, &QCheckBox::clicked, this, [this] {
        if (onClick_)
            onClick_();
    });
}

void TMcxCheckBox::setOnClick(std::function<void()> handler) {
    onClick_ = std::move(handler);
}

void TMcxCheckBox::nextCheckState() {
    if (!readOnly_)
        QCheckBox::nextCheckState();
}

} // namespace framework
