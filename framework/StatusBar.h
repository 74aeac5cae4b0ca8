#pragma once

#include <QStatusBar>
#include <QString>
#include <vector>

class QLabel;

namespace framework {

// The status bar with text panels side by side from the left.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    int panelCount() const { return int(panels_.size()); }
    QLabel* addPanel(const QString& text, int width = 0); // 0: as wide as the text
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);

private:
    std::vector<QLabel*> panels_;
};

} // namespace framework
