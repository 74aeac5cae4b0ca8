#pragma once

#include <QFrame>
#include <QHeaderView>
#include <QStringList>
#include <optional>
#include <vector>

class QLabel;
class QHBoxLayout;
class QMimeData;

namespace platform {

// What a dragged column carries: its field, and whether it is a chip of the band (grouped
// already) or a header section.
struct GridColumnDrag {
    QString field;
    bool fromBand = false;
};
QMimeData* makeColumnDragMime(const GridColumnDrag& drag);
std::optional<GridColumnDrag> readColumnDragMime(const QMimeData* mime);

// The grouping band above the header: one chip per grouped column, in level order, or a hint
// when there is none. A header dropped here groups by its column at the drop position; a chip
// dropped elsewhere in the band moves to that level, and dragged out of the band it ungroups.
class GridGroupBand : public QFrame {
    Q_OBJECT
public:
    explicit GridGroupBand(QWidget* parent = nullptr);

    static QString hintText();
    void setChips(const QStringList& fields, const QStringList& captions);
    QStringList chipFields() const { return fields_; }
    QStringList chipCaptions() const;
    // The level a column dropped at pos takes: the number of chips left of it.
    int levelAt(const QPoint& pos) const;

signals:
    void groupRequested(const QString& field, int level);
    void ungroupRequested(const QString& field);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int chipAt(const QPoint& pos) const;

    QHBoxLayout* layout_ = nullptr;
    QLabel* hint_ = nullptr;
    std::vector<QLabel*> chips_;
    QStringList fields_;
    QPoint pressPos_;
    int pressedChip_ = -1;
    bool droppedInBand_ = false;
};

// The grid's header: a click sorts (handled by the grid), a drag carries the column to the band,
// and a chip dropped on it ungroups its column.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);
    QString fieldOf(int section) const;

signals:
    void ungroupRequested(const QString& field);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool onSectionEdge(const QPoint& pos) const;

    QPoint pressPos_;
    int pressedSection_ = -1;
};

} // namespace platform
