#include "StatusBar.h"

#include <QLabel>

namespace framework {

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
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
