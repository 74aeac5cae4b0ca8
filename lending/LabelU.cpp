/*
 * Implements the label printing form and the collection of label texts from the catalogue grid.
 * The six spin boxes describe an A4 sheet, and every change recomputes the count line through
 * showCount. btnPrintClick checks the same layout again before asking for a printer and printing
 * Labels. labelsOfGrid walks the grid model, descending into group rows, so the labels follow the
 * order the grid shows.
 */
#include "LabelU.h"

#include "platform/data/Database.h"
#include "platform/gui/DataGrid.h"

#include <QGridLayout>
#include <QItemSelectionModel>
#include <QPageSize>
#include <QPrinter>
#include <QTreeView>

using namespace Qt::StringLiterals;

TfrmLabel::TfrmLabel(QWidget* owner) : TfrmBaseTool(owner) {
    resize(520, 300);
    btnPrint = addMenuButton(u"btnPrint"_s, u"打印"_s);
    btnPrint->setOnClick([this] { btnPrintClick(); });
    btnPrint->setDefault(true);
    setDefaultButton(btnPrint);

    pnlMain = add<framework::TMPanel>(u"pnlMain"_s, clientArea());
    pnlMain->setBorder(false);
    clientLayout()->addWidget(pnlMain);
    auto* grid = new QGridLayout(pnlMain);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);

    lblCount = add<framework::TMLabel>(u"lblCount"_s, pnlMain);
    grid->addWidget(lblCount, 0, 0, 1, 4);
    // Start values come from a default-constructed layout, so the boxes open on the platform's
    // default sheet.
    const platform::LabelSheetLayout defaults;
    // Adds a caption and a spin box in adjacent grid columns. The caption's name is lbl plus the
    // box name after its first three letters, so edtColumns gets lblColumns. Boxes whose names
    // begin with edtC or edtR have a minimum of 1 and the rest 0, and every change refreshes the
    // count line.
    const auto number = [this, grid](const QString& name, const QString& caption, qint64 value,
                                     qint64 maximum, int row, int column) {
        auto* label = add<framework::TMLabel>(u"lbl"_s + name.mid(3), pnlMain);
        label->setText(caption);
        auto* spin = add<framework::TMcxspinedit>(name, pnlMain);
        spin->setRange(name.startsWith(u"edtC"_s) || name.startsWith(u"edtR"_s) ? 1 : 0, maximum);
        spin->setValue(value);
        label->setFocusControl(spin);
        grid->addWidget(label, row, column);
        grid->addWidget(spin, row, column + 1);
        platform::bindEvent(spin, &framework::TMcxspinedit::changed, this, [this] { showCount(); });
        return spin;
    };
    edtColumns = number(u"edtColumns"_s, u"列数"_s, defaults.columns, 10, 1, 0);
    edtRows = number(u"edtRows"_s, u"行数"_s, defaults.rows, 30, 1, 2);
    edtTop = number(u"edtTop"_s, u"上边距（毫米）"_s, qint64(defaults.topMm), 100, 2, 0);
    edtBottom = number(u"edtBottom"_s, u"下边距（毫米）"_s, qint64(defaults.bottomMm), 100, 2, 2);
    edtLeft = number(u"edtLeft"_s, u"左边距（毫米）"_s, qint64(defaults.leftMm), 100, 3, 0);
    edtRight = number(u"edtRight"_s, u"右边距（毫米）"_s, qint64(defaults.rightMm), 100, 3, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void TfrmLabel::FormShow() {
    TfrmBaseTool::FormShow();
    showCount();
    edtColumns->setFocus();
}

platform::LabelSheetLayout TfrmLabel::SheetLayout() const {
    platform::LabelSheetLayout layout;
    layout.columns = int(edtColumns->value());
    layout.rows = int(edtRows->value());
    layout.topMm = double(edtTop->value());
    layout.bottomMm = double(edtBottom->value());
    layout.leftMm = double(edtLeft->value());
    layout.rightMm = double(edtRight->value());
    return layout;
}

// Shows the label count, pages and cells per page for the current boxes. When the layout's problem
// text against an A4 page is not empty, that text replaces the count line.
void TfrmLabel::showCount() {
    const platform::LabelSheetLayout layout = SheetLayout();
    const qsizetype count = Labels.size();
    const int pages = platform::labelPages(layout, count);
    const QString problem = layout.problem(QPageSize(QPageSize::A4).size(QPageSize::Millimeter));
    lblCount->setText(problem.isEmpty() ? u"共 %1 张标签，A4 纸 %2 页，每页 %3 × %4。"_s.arg(count)
                                              .arg(pages)
                                              .arg(layout.columns)
                                              .arg(layout.rows)
                                        : problem);
}

void TfrmLabel::btnPrintClick() {
    if (Labels.isEmpty()) {
        platform::ui().information(this, u"没有可打印的标签。"_s);
        return;
    }
    // Printing is refused on the same problem text the count line shows, and focus goes back to
    // the first box.
    const platform::LabelSheetLayout layout = SheetLayout();
    const QString problem = layout.problem(QPageSize(QPageSize::A4).size(QPageSize::Millimeter));
    if (!problem.isEmpty()) {
        platform::ui().information(this, problem);
        edtColumns->setFocus();
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(windowTitle());
    // Cancelling the printer choice leaves LastPrint as it was.
    if (!platform::ui().choosePrinter(this, printer))
        return;
    LastPrint = platform::printLabels(printer, layout, Labels);
    QString done = u"已打印 %1 张标签，%2 页。"_s.arg(LastPrint.labels).arg(LastPrint.pages);
    // Numbers that could not be encoded as a barcode are listed after the count, joined with 、.
    if (!LastPrint.notEncoded.isEmpty())
        done += u"以下编号无法印成条码，只印了文字："_s + LastPrint.notEncoded.join(u"、"_s);
    StatusBar1->showMessage(done);
}

namespace lending {

namespace {

// Depth-first walk that appends, in display order, the query row behind each non-group index.
// Group rows are entered rather than added, and indexes with a negative query row are skipped.
void collect(const platform::GridModel& model, const QModelIndex& parent, QList<int>& rows) {
    for (int i = 0; i < model.rowCount(parent); ++i) {
        const QModelIndex index = model.index(i, 0, parent);
        if (model.isGroup(index))
            collect(model, index, rows);
        else if (model.queryRow(index) >= 0)
            rows.append(model.queryRow(index));
    }
}

} // namespace

QList<platform::LabelText> labelsOfGrid(const platform::DataGrid& grid) {
    const platform::GridModel& model = *grid.model();
    const platform::Query* query = model.query();
    QList<platform::LabelText> labels;
    // No query, or a closed one, yields no labels.
    if (!query || !query->active())
        return labels;
    QList<int> rows;
    collect(model, {}, rows);
    QSet<int> selected;
    for (const QModelIndex& index : grid.view()->selectionModel()->selectedRows())
        if (model.queryRow(index) >= 0)
            selected.insert(model.queryRow(index));
    const int number = query->fieldIndex(u"ono"_s);
    const int name = query->fieldIndex(u"onm"_s);
    // A single selected row counts as no selection, so every shown row is labelled. With two or
    // more selected, only those are labelled, still in display order rather than selection order.
    for (int row : std::as_const(rows)) {
        if (selected.size() > 1 && !selected.contains(row))
            continue;
        labels.append({query->text(row, number), query->text(row, name)});
    }
    return labels;
}

} // namespace lending
