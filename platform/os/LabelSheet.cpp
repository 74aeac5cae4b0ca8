/*
 * Lays out and paints sheets of barcode labels. printLabels checks the layout against the paper
 * with LabelSheetLayout::problem, starts a painter on the printer and, for each sheet that
 * labelPages counts, calls paintLabelPage. That function places each label with labelCellMm and
 * converts millimetres to device units, and paintLabel then draws the bars, the number and the
 * name. The numbers code128 could not encode are collected as the sheets are painted.
 */
#include "platform/os/LabelSheet.h"

#include "platform/os/Barcode.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// Reserved as empty space on both sides when the module width is fitted, so the bars never run up
// to the cell's edge.
constexpr int kQuietModules = 10;    // Code 128's quiet zone on each side
constexpr double kMaxModuleMm = 0.5; // wider bars only waste the label
constexpr double kMinCellWidthMm = 20;
constexpr double kMinCellHeightMm = 10;

// Latin letters and digits from a Latin face first: in the CJK faces, digits that follow a
// letter are shaped into glyphs the PDF writer cannot map back to characters, so a PDF viewer's
// search and copy would lose them. Chinese falls through to the CJK face.
QFont labelFont(bool number) {
    QFont font;
    if (number)
        font.setFamilies(
            {u"DejaVu Sans Mono"_s, u"Noto Sans Mono CJK SC"_s, u"Noto Sans CJK SC"_s});
    else
        font.setFamilies({u"DejaVu Sans"_s, u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s});
    return font;
}

QString mm(double value) {
    // One decimal place, so 20 prints as "20.0".
    return QString::number(value, 'f', 1);
}

} // namespace

QString LabelSheetLayout::problem(const QSizeF& paperMm) const {
    if (columns < 1 || rows < 1)
        return u"列数和行数至少为 1。"_s;
    if (topMm < 0 || bottomMm < 0 || leftMm < 0 || rightMm < 0)
        return u"边距不能为负数。"_s;
    // With the defaults on A4 paper the cells are (210 - 6 - 6) / 3 = 66 mm wide and (297 - 10 -
    // 10) / 8 = 34.625 mm high, which is well above the minimum.
    const double width = (paperMm.width() - leftMm - rightMm) / columns;
    const double height = (paperMm.height() - topMm - bottomMm) / rows;
    if (width < kMinCellWidthMm || height < kMinCellHeightMm)
        return u"每张标签只有 %1 × %2 毫米，至少要 %3 × %4 毫米。"_s.arg(
            mm(std::max(width, 0.0)), mm(std::max(height, 0.0)), mm(kMinCellWidthMm),
            mm(kMinCellHeightMm));
    return {};
}

QRectF labelCellMm(const LabelSheetLayout& layout, const QSizeF& paperMm, int index) {
    const double width = (paperMm.width() - layout.leftMm - layout.rightMm) / layout.columns;
    const double height = (paperMm.height() - layout.topMm - layout.bottomMm) / layout.rows;
    // With 3 columns and 8 rows, index 25 gives onPage 1, so column 1 and row 0: the second cell
    // of the top row on the second sheet. columns and rows must be at least 1, which problem()
    // checks.
    const int onPage = index % layout.perPage();
    const int column = onPage % layout.columns;
    const int row = onPage / layout.columns;
    return QRectF(layout.leftMm + column * width, layout.topMm + row * height, width, height);
}

bool paintLabel(QPainter& painter, const QRectF& cell, const LabelText& label) {
    // Device units per millimetre. This value is only used to cap the module width at 0.5 mm.
    const double deviceMm = painter.device()->logicalDpiX() / 25.4;
    // The padding is 8% of the shorter side. Inside it, the name takes the bottom 17% of the
    // height and the number the 17% above that. The bars fill what is left, less a gap of 15% of
    // one text line.
    const double pad = std::min(cell.width(), cell.height()) * 0.08;
    const QRectF inner = cell.adjusted(pad, pad, -pad, -pad);
    const double textHeight = inner.height() * 0.17;
    const QRectF nameRect(inner.left(), inner.bottom() - textHeight, inner.width(), textHeight);
    const QRectF numberRect(inner.left(), nameRect.top() - textHeight, inner.width(), textHeight);
    const QRectF barsRect(inner.left(), inner.top(), inner.width(),
                          numberRect.top() - inner.top() - textHeight * 0.15);

    const BarcodeSymbol symbol = code128(label.number);
    const bool encoded = !symbol.bars.isEmpty();
    if (encoded) {
        // The module width is the smaller of two values: the width that fits the symbol plus both
        // quiet zones, and 0.5 mm. For example, 90 modules in 60 mm give 60 / 110 ≈ 0.545 mm,
        // which is capped to 0.5 mm.
        const double module = std::min(barsRect.width() / (symbol.modules + 2 * kQuietModules),
                                       kMaxModuleMm * deviceMm);
        // The bars start half the symbol's width left of the centre. The quiet zones are left
        // blank and are not drawn.
        const double left = barsRect.center().x() - symbol.modules * module / 2;
        painter.save();
        painter.setPen(Qt::NoPen);
        // Bar x and width are in modules and are scaled by the module width; y and height are
        // fractions of the bar area's height.
        for (const QRectF& bar : symbol.bars)
            painter.fillRect(QRectF(left + bar.x() * module,
                                    barsRect.top() + bar.y() * barsRect.height(),
                                    bar.width() * module, bar.height() * barsRect.height()),
                             Qt::black);
        // save and restore keep the NoPen setting away from the text drawn next.
        painter.restore();
    }

    painter.setPen(Qt::black);
    const auto text = [&painter, textHeight](const QRectF& rect, const QString& line, bool number) {
        QFont font = labelFont(number);
        // The pixel size is 80% of the line height, and at least 1, so a tiny cell still gets a
        // usable font.
        font.setPixelSize(std::max(1, int(textHeight * 0.8)));
        painter.setFont(font);
        // The metrics are taken for the painter's device, so the elision matches the printed glyph
        // widths. Text too wide for the rectangle ends in an ellipsis and does not spill into the
        // next cell.
        const QFontMetricsF metrics(font, painter.device());
        painter.drawText(rect, Qt::AlignCenter,
                         metrics.elidedText(line, Qt::ElideRight, rect.width()));
    };
    text(numberRect, label.number, true);
    text(nameRect, label.name, false);
    // The number and name are drawn whether or not the bars were.
    return encoded;
}

int labelPages(const LabelSheetLayout& layout, qsizetype labels) {
    // Ceiling division: 25 labels at 24 per page give 24 / 24 + 1 = 2 sheets, 24 labels give 23 /
    // 24 + 1 = 1, and no labels give 0.
    return labels <= 0 || layout.perPage() <= 0 ? 0 : int((labels - 1) / layout.perPage()) + 1;
}

void paintLabelPage(QPainter& painter, const LabelSheetLayout& layout, const QSizeF& paperMm,
                    double dotsPerMm, const QList<LabelText>& labels, int page,
                    QStringList* notEncoded) {
    const int first = page * layout.perPage();
    // On the last sheet, last is clamped to the number of labels, so the rest of that sheet stays
    // blank.
    const int last = std::min(int(labels.size()), first + layout.perPage());
    for (int i = first; i < last; ++i) {
        const QRectF mm = labelCellMm(layout, paperMm, i);
        // Millimetres are converted to device units. The origin is the paper's corner because
        // printLabels switched the printer to full page.
        const QRectF cell(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm,
                          mm.height() * dotsPerMm);
        if (!paintLabel(painter, cell, labels[i]) && notEncoded)
            notEncoded->append(labels[i].number);
    }
}

LabelPrintResult printLabels(QPrinter& printer, const LabelSheetLayout& layout,
                             const QList<LabelText>& labels) {
    LabelPrintResult result;
    printer.setFullPage(true); // the layout's margins are measured from the paper's edge
    const QSizeF paperMm = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QString problem = layout.problem(paperMm);
    if (!problem.isEmpty())
        throw std::runtime_error(problem.toStdString());
    QPainter painter;
    if (!painter.begin(&printer)) {
        // The message names the output file when printing to a file, and the printer otherwise.
        const QString target =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        throw std::runtime_error((u"无法开始打印："_s + target).toStdString());
    }
    // With no labels there are no pages; the painter is still begun and ended, but nothing is
    // drawn on it.
    result.pages = labelPages(layout, labels.size());
    for (int page = 0; page < result.pages; ++page) {
        // Beginning the painter opens the first page, so newPage is called only before each later
        // page.
        if (page > 0)
            printer.newPage();
        paintLabelPage(painter, layout, paperMm, printer.resolution() / 25.4, labels, page,
                       &result.notEncoded);
    }
    painter.end();
    // This counts every label, including those printed without bars.
    result.labels = int(labels.size());
    return result;
}

} // namespace platform
