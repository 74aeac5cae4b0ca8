#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;
class QPrinter;

namespace platform {

// A sheet of equal label cells: columns across, rows down, inside the paper's margins (mm).
struct LabelSheetLayout {
    int columns = 3;
    int rows = 8;
    double topMm = 10;
    double bottomMm = 10;
    double leftMm = 6;
    double rightMm = 6;

    int perPage() const { return columns * rows; }
    // Empty when the layout is usable on paper of that size; otherwise what is wrong.
    QString problem(const QSizeF& paperMm) const;
};

// One label: the number, as a Code 128 barcode with the number in text under it, and the
// item's name.
struct LabelText {
    QString number;
    QString name;
};

// The cell of the label at index, in millimetres from the paper's top-left: across first,
// then down; index perPage() begins the next page at the same place.
QRectF labelCellMm(const LabelSheetLayout& layout, const QSizeF& paperMm, int index);

// Draws one label into the cell (device units). False when the number cannot be a Code 128
// barcode (empty, or a character outside ISO 8859-1): the number and the name are drawn
// without bars.
bool paintLabel(QPainter& painter, const QRectF& cell, const LabelText& label);

// The sheets the labels fill.
int labelPages(const LabelSheetLayout& layout, qsizetype labels);

// Draws the labels of one sheet (page from 0) on a painter whose origin is the paper's top-left,
// dotsPerMm device units to the millimetre. The numbers drawn without bars are added to
// notEncoded.
void paintLabelPage(QPainter& painter, const LabelSheetLayout& layout, const QSizeF& paperMm,
                    double dotsPerMm, const QList<LabelText>& labels, int page,
                    QStringList* notEncoded = nullptr);

struct LabelPrintResult {
    int labels = 0;
    int pages = 0;
    QStringList notEncoded; // the numbers printed without a barcode
};

// Prints the labels on the printer's A4 paper, a new page whenever a sheet is full. Raises a
// std::runtime_error when the printer cannot be started.
LabelPrintResult printLabels(QPrinter& printer, const LabelSheetLayout& layout,
                             const QList<LabelText>& labels);

} // namespace platform
