#include "StatusBar.h"

#include <QFont>
#include <QLabel>

namespace framework {

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    // The bar is 19 pixels high, like the desktop's own status bars, so its text keeps the
    // desktop's smaller status-bar size instead of the form's 16 pixels, which would be cut
    // at the bottom. Only the size is set: the family still comes from the form.
    QFont small;
    small.setPixelSize(12);
    setFont(small);
}

QLabel* TStatusBar::addPanel(const QString& text, int width) {
    auto* panel = new QLabel(text, this);
    if (width > 0)
        panel->setFixedWidth(width);
    addWidget(panel);
    panels_.push_back(panel);
    return panel;
}

QString TStatusBar::panelText(int index) const {
    return panels_.at(std::size_t(index))->text();
}

void TStatusBar::setPanelText(int index, const QString& text) {
    panels_.at(std::size_t(index))->setText(text);
}

} // namespace framework
