/*
 * Moves grid columns into and out of grouping by drag and drop: a header section or a band chip
 * travels as mime data whose type records where it came from. The header starts a drag from a
 * press inside a section, the band from a press on a chip; both run runColumnDrag, which blocks
 * until the drop ends. While it blocks, the band's own dropEvent sets droppedInBand_, which the
 * band reads once the drag returns to tell a chip moved within the band from one dragged out of
 * it. The widgets change no grouping themselves; they only emit groupRequested and
 * ungroupRequested.
 */
#include "platform/gui/GridGroupBand.h"

#include "platform/gui/GridModel.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

QString headerMimeType() {
    return u"application/x-quillet-grid-header"_s;
}
QString chipMimeType() {
    return u"application/x-quillet-grid-chip"_s;
}

// Starts a drag of one column and waits for it to end; true when something accepted the drop.
bool runColumnDrag(QWidget* source, const GridColumnDrag& column, const QPixmap& pixmap) {
    // The drag is a child of source and may be gone when exec returns, so it is held by QPointer
    // and deleted only if it still exists.
    QPointer<QDrag> drag = new QDrag(source);
    drag->setMimeData(makeColumnDragMime(column));
    drag->setPixmap(pixmap);
    // exec runs a nested event loop; the target's drop handler, including the band's, runs before
    // it returns.
    const Qt::DropAction action = drag->exec(Qt::MoveAction);
    if (drag)
        drag->deleteLater();
    return action != Qt::IgnoreAction;
}

} // namespace

QMimeData* makeColumnDragMime(const GridColumnDrag& drag) {
    auto* mime = new QMimeData;
    // One of two types, chosen by origin, carries the field name as UTF-8; a drop target tells
    // header sections from chips only by this type.
    mime->setData(drag.fromBand ? chipMimeType() : headerMimeType(), drag.field.toUtf8());
    return mime;
}

std::optional<GridColumnDrag> readColumnDragMime(const QMimeData* mime) {
    if (!mime)
        return std::nullopt;
    // The header type is tried first; a payload whose field decodes empty is treated as no column,
    // so such a drag is refused everywhere.
    for (bool fromBand : {false, true}) {
        const QString type = fromBand ? chipMimeType() : headerMimeType();
        if (mime->hasFormat(type)) {
            const QString field = QString::fromUtf8(mime->data(type));
            if (!field.isEmpty())
                return GridColumnDrag{field, fromBand};
        }
    }
    return std::nullopt;
}

// ---- band

GridGroupBand::GridGroupBand(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    // The band takes drops of both kinds: header sections to group, chips to move.
    setAcceptDrops(true);
    setMinimumHeight(30);
    setAccessibleName(hintText());
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(6, 3, 6, 3);
    layout_->setSpacing(6);
    hint_ = new QLabel(hintText(), this);
    hint_->setAccessibleName(hintText());
    hint_->setEnabled(false); // drawn greyed, as a hint
    // Presses pass through the hint to the band, as they do for the chips.
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout_->addWidget(hint_);
    layout_->addStretch(1);
}

QString GridGroupBand::hintText() {
    return u"拖动列标题到此处以按该列分组"_s;
}

void GridGroupBand::setChips(const QStringList& fields, const QStringList& captions) {
    // Every call replaces all chips; the old labels are deleted, not reused.
    for (QLabel* chip : chips_)
        delete chip;
    chips_.clear();
    fields_ = fields;
    for (int i = 0; i < fields.size(); ++i) {
        // Captions shorter than the field list fall back to the field name.
        const QString caption = i < captions.size() ? captions[i] : fields[i];
        auto* chip = new QLabel(caption, this);
        chip->setFrameShape(QFrame::StyledPanel);
        chip->setFrameShadow(QFrame::Raised);
        chip->setMargin(3);
        chip->setAccessibleName(caption);
        // The band handles the mouse, so a chip can be dragged from anywhere on it.
        chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Inserted at i, ahead of the hint and the trailing stretch that the constructor added.
        layout_->insertWidget(i, chip);
        chips_.push_back(chip);
    }
    // The hint shows only when nothing is grouped.
    hint_->setVisible(chips_.empty());
}

QStringList GridGroupBand::chipCaptions() const {
    QStringList captions;
    for (const QLabel* chip : chips_)
        captions.append(chip->text());
    return captions;
}

int GridGroupBand::levelAt(const QPoint& pos) const {
    // Counts chips whose centre lies left of pos: with chips centred at x = 40, 120 and 200, a
    // drop at x = 150 gives level 2, after the second chip.
    int level = 0;
    for (const QLabel* chip : chips_) {
        if (chip->geometry().center().x() < pos.x())
            ++level;
    }
    return level;
}

int GridGroupBand::chipAt(const QPoint& pos) const {
    for (int i = 0; i < int(chips_.size()); ++i) {
        if (chips_[i]->geometry().contains(pos))
            return i;
    }
    // -1 when pos is on the hint, a gap or the margins.
    return -1;
}

void GridGroupBand::dragEnterEvent(QDragEnterEvent* event) {
    // Both headers and chips are accepted, so dragMoveEvent must accept again for the same mime
    // data.
    if (readColumnDragMime(event->mimeData()))
        event->acceptProposedAction();
}

void GridGroupBand::dragMoveEvent(QDragMoveEvent* event) {
    if (readColumnDragMime(event->mimeData()))
        event->acceptProposedAction();
}

void GridGroupBand::dropEvent(QDropEvent* event) {
    const auto column = readColumnDragMime(event->mimeData());
    if (!column)
        return;
    if (column->fromBand)
        droppedInBand_ = true;
    event->acceptProposedAction();
    // The level comes from the drop position, so dropping a grouped chip elsewhere in the band
    // moves it.
    emit groupRequested(column->field, levelAt(event->position().toPoint()));
}

void GridGroupBand::mousePressEvent(QMouseEvent* event) {
    pressPos_ = event->position().toPoint();
    // Only a left press on a chip arms a drag; any other press disarms it.
    pressedChip_ = event->button() == Qt::LeftButton ? chipAt(pressPos_) : -1;
    QFrame::mousePressEvent(event);
}

void GridGroupBand::mouseMoveEvent(QMouseEvent* event) {
    const bool dragging = (event->buttons() & Qt::LeftButton) && pressedChip_ >= 0 &&
                          (event->position().toPoint() - pressPos_).manhattanLength() >=
                              QApplication::startDragDistance();
    if (!dragging) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    const QString field = fields_.value(pressedChip_);
    const QPixmap pixmap = chips_[pressedChip_]->grab();
    // Disarmed before the drag, so moves that reach the band after it ends start no second drag;
    // droppedInBand_ is reset so only this drag's drop can set it.
    pressedChip_ = -1;
    droppedInBand_ = false;
    // The return value is not needed: the flag alone decides between moving and ungrouping.
    runColumnDrag(this, {field, true}, pixmap);
    // A chip dropped anywhere but the band (the header, the rows, outside the window) ungroups.
    if (!droppedInBand_)
        emit ungroupRequested(field);
}

// ---- header

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // Drops land on the viewport, which hands them to the handlers below.
    setAcceptDrops(true);
    // Drops arrive at the viewport, which hands them to the handlers below.
    viewport()->setAcceptDrops(true);
    setSectionsClickable(true);
    setDefaultAlignment(Qt::AlignCenter);
}

QString GridHeader::fieldOf(int section) const {
    // Empty when there is no model or the model gives no field for the section.
    return model() ? model()->headerData(section, Qt::Horizontal, GridModel::FieldRole).toString()
                   : QString();
}

bool GridHeader::onSectionEdge(const QPoint& pos) const {
    const int section = logicalIndexAt(pos);
    if (section < 0)
        return false;
    // A press within the grip margin of either edge counts as an edge: with margin 4, a section at
    // 100 of size 80 has edges at 100 to 103 and 176 to 180, and 150 is inside.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int left = sectionViewportPosition(section);
    const int right = left + sectionSize(section);
    return pos.x() - left < margin || right - pos.x() <= margin;
}

void GridHeader::mousePressEvent(QMouseEvent* event) {
    pressPos_ = event->position().toPoint();
    // A press on a section's edge resizes it; only a press inside a section may start a drag.
    pressedSection_ = event->button() == Qt::LeftButton && !onSectionEdge(pressPos_)
                          ? logicalIndexAt(pressPos_)
                          : -1;
    // The base still sees the press, so clicking to sort and resizing keep working.
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event) {
    const bool dragging = (event->buttons() & Qt::LeftButton) && pressedSection_ >= 0 &&
                          (event->position().toPoint() - pressPos_).manhattanLength() >=
                              QApplication::startDragDistance();
    // A section without a field is left to the base handler and is never dragged.
    const QString field = dragging ? fieldOf(pressedSection_) : QString();
    if (field.isEmpty()) {
        QHeaderView::mouseMoveEvent(event);
        return;
    }
    const int section = pressedSection_;
    // Disarmed before the blocking drag, so the same press cannot start another.
    pressedSection_ = -1;
    const QPixmap pixmap =
        grab(QRect(sectionViewportPosition(section), 0, sectionSize(section), height()));
    runColumnDrag(this, {field, false}, pixmap);
}

void GridHeader::dragEnterEvent(QDragEnterEvent* event) {
    const auto column = readColumnDragMime(event->mimeData());
    // Only chips are accepted here; a header section dropped on the header is refused.
    if (column && column->fromBand)
        event->acceptProposedAction();
}

void GridHeader::dragMoveEvent(QDragMoveEvent* event) {
    const auto column = readColumnDragMime(event->mimeData());
    if (column && column->fromBand)
        event->acceptProposedAction();
}

void GridHeader::dropEvent(QDropEvent* event) {
    const auto column = readColumnDragMime(event->mimeData());
    if (!column || !column->fromBand)
        return;
    // Accepting gives the chip's drag a non-ignore result; the band's flag stays false, since the
    // drop did not reach the band.
    event->acceptProposedAction();
    emit ungroupRequested(column->field);
}

} // namespace platform
