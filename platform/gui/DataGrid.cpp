/*
 * Shows a Query's rows in a QTreeView through a GridModel, with a header whose clicks sort and a
 * band whose chips group rows by fields. Grouping and sorting requests from the band, the header
 * and callers all end in the model. Every model reset re-spans the group rows, refreshes the chips
 * and reselects the query's current record. The current row is kept in step both ways:
 * selectQueryRow moves the view to the query's record, and onCurrentChanged moves the query to the
 * row the user picks, with the syncing flag stopping the first from echoing back through the
 * second.
 */
#include "platform/gui/DataGrid.h"

#include "platform/data/Database.h"
#include "platform/gui/GridGroupBand.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace platform {

namespace {
// Case-insensitive, so "Name" finds "NAME"; -1 when absent.
qsizetype indexOfField(const QStringList& fields, const QString& field) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
} // namespace

struct DataGrid::Impl {
    // Not owned; null until setQuery.
    Query* query = nullptr;
    GridModel* model = nullptr;
    QTreeView* view = nullptr;
    GridHeader* header = nullptr;
    GridGroupBand* band = nullptr;
    bool syncing = false; // the grid moves itself: not a move of the user's
};

DataGrid::DataGrid(QWidget* parent) : QWidget(parent), d(new Impl) {
    // The model, band and view are children of the grid; the header is a child of the view.
    d->model = new GridModel(this);
    d->band = new GridGroupBand(this);
    d->band->hide();

    d->view = new QTreeView(this);
    d->header = new GridHeader(d->view);
    d->view->setHeader(d->header);
    // setModel creates the selection model, so the currentChanged connection below must come after
    // it.
    d->view->setModel(d->model);
    d->view->setAccessibleName(u"列表"_s);
    d->view->setUniformRowHeights(true); // keeps scrolling through many rows cheap
    d->view->setRootIsDecorated(false);
    d->view->setItemsExpandable(true);
    d->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->view->setSelectionMode(QAbstractItemView::SingleSelection);
    d->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->view->setAllColumnsShowFocus(true);
    d->header->setStretchLastSection(false);
    // The tree view turns header clicks off unless it sorts by itself; the grid sorts instead.
    d->header->setSectionsClickable(true);
    d->header->setSortIndicatorShown(true);
    // Column -1 shows no sort arrow until a column is sorted.
    d->header->setSortIndicator(-1, Qt::AscendingOrder);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->band);
    layout->addWidget(d->view, 1);

    connect(d->model, &QAbstractItemModel::modelReset, this, [this] { afterModelReset(); });
    connect(d->view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current); });
    connect(d->view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // Only rows that map to a query record, where queryRow gives 0 or more, raise
        // rowDoubleClicked.
        if (d->model->queryRow(index) >= 0)
            emit rowDoubleClicked();
    });
    connect(d->header, &QHeaderView::sectionClicked, this,
            [this](int section) { onHeaderClicked(section); });
    connect(d->band, &GridGroupBand::groupRequested, this,
            [this](const QString& field, int level) { groupByField(field, level); });
    connect(d->band, &GridGroupBand::ungroupRequested, this,
            [this](const QString& field) { ungroupField(field); });
    connect(d->header, &GridHeader::ungroupRequested, this,
            [this](const QString& field) { ungroupField(field); });
}

DataGrid::~DataGrid() {
    // The view may still report a change of its current row while it goes; let it go while
    // the grid is whole. Nobody hears of it: the form that listens may be half gone already
    // (a grid goes with its form, after the form's own members).
    blockSignals(true);
    // Deleted first and by hand, while d is still valid, so any signal it sends on the way reaches
    // a grid that is whole.
    delete d->view;
    delete d;
}

void DataGrid::setQuery(Query* query) {
    d->query = query;
    d->model->setQuery(query);
}

void DataGrid::addColumn(const QString& field, const QString& caption, int width) {
    d->model->addColumn({field, caption, width});
    // The new column is the last one, at the column count minus 1.
    d->header->resizeSection(int(d->model->columns().size()) - 1, width);
}

void DataGrid::setColumnCaption(const QString& field, const QString& caption) {
    d->model->setColumnCaption(field, caption);
}

const std::vector<GridColumn>& DataGrid::columns() const {
    return d->model->columns();
}

void DataGrid::reload() {
    d->model->rebuild();
}

void DataGrid::syncFromQuery() {
    selectQueryRow();
}

void DataGrid::setGroupByBoxVisible(bool visible) {
    d->band->setVisible(visible);
    // Hiding the band also ends any grouping, so no rows stay grouped with no chips left to undo
    // them.
    if (!visible)
        d->model->setGroupedFields({});
}

bool DataGrid::groupByBoxVisible() const {
    // isHidden reflects only an explicit hide, so the answer holds even while the grid itself is
    // not shown.
    return !d->band->isHidden();
}

void DataGrid::setGroupedFields(const QStringList& fields) {
    d->model->setGroupedFields(fields);
    // Shows the band when grouping is set, but never hides it.
    if (d->model->isGrouped())
        d->band->show();
}

QStringList DataGrid::groupedFields() const {
    return d->model->groupedFields();
}

void DataGrid::groupByField(const QString& field, int level) {
    QStringList fields = groupedFields();
    const int current = int(indexOfField(fields, field));
    if (current >= 0) {
        fields.removeAt(current);
        // Example: with fields A, B, C and A moved to level 2, removing A leaves B, C, the level
        // drops to 1, and inserting gives B, A, C, so A lands just before C as it would have
        // before the removal.
        if (level > current)
            --level; // the levels after it moved up by one
    }
    // A negative or too large level appends the field as the innermost group.
    if (level < 0 || level > fields.size())
        level = int(fields.size());
    fields.insert(level, field);
    setGroupedFields(fields);
}

void DataGrid::ungroupField(const QString& field) {
    QStringList fields = groupedFields();
    const int current = int(indexOfField(fields, field));
    if (current < 0)
        return;
    fields.removeAt(current);
    // Goes to the model directly, so the band stays as it is even when no grouping is left.
    d->model->setGroupedFields(fields);
}

void DataGrid::sortByColumn(int column, Qt::SortOrder order) {
    d->header->setSortIndicator(column, order);
    d->model->sort(column, order);
}

void DataGrid::onHeaderClicked(int section) {
    // A second click on a column sorted ascending sorts it descending; any other click sorts
    // ascending, e.g. clicking column 2 while column 1 is sorted gives column 2 ascending.
    const bool ascendingNow =
        d->model->sortColumn() == section && d->model->sortOrder() == Qt::AscendingOrder;
    sortByColumn(section, ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int DataGrid::currentRecord() const {
    // queryRow of the current index, which is invalid when nothing is current.
    return d->model->queryRow(d->view->currentIndex());
}

bool DataGrid::onGroupRow() const {
    const QModelIndex current = d->view->currentIndex();
    return current.isValid() && d->model->isGroup(current);
}

QTreeView* DataGrid::view() const {
    return d->view;
}
GridModel* DataGrid::model() const {
    return d->model;
}
GridGroupBand* DataGrid::groupBand() const {
    return d->band;
}
GridHeader* DataGrid::header() const {
    return d->header;
}

void DataGrid::spanGroupRows(const QModelIndex& parent) {
    const int rows = d->model->rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex index = d->model->index(r, 0, parent);
        // Stops at the first data row, since the rest of that level are data rows too.
        if (!d->model->isGroup(index))
            return; // a level holds either groups or data rows
        d->view->setFirstColumnSpanned(r, parent, true);
        // Recurses into each group so nested group rows span as well.
        spanGroupRows(index);
    }
}

void DataGrid::afterModelReset() {
    const bool grouped = d->model->isGrouped();
    // Branch marks appear only when grouped; plain rows need no indent.
    d->view->setRootIsDecorated(grouped);
    if (grouped) {
        spanGroupRows({});
        d->view->expandAll();
    }
    QStringList captions;
    for (const QString& field : d->model->groupedFields())
        captions.append(d->model->columns()[d->model->columnOf(field)].caption);
    d->band->setChips(d->model->groupedFields(), captions);
    // A reset loses the view's current index, so it is put back from the query.
    selectQueryRow();
}

void DataGrid::selectQueryRow() {
    const bool hasRows = d->query && d->query->active() && d->query->recordCount() > 0;
    const QModelIndex index =
        hasRows ? d->model->indexOfQueryRow(d->query->recNo()) : QModelIndex();
    // Set around the selection change so onCurrentChanged does not write the row back to the
    // query.
    d->syncing = true;
    QItemSelectionModel* selection = d->view->selectionModel();
    if (index.isValid()) {
        // Collapsed groups above the record are opened so it can be shown and scrolled to.
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            d->view->expand(p);
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        d->view->scrollTo(index);
    } else {
        // Without an active query that has rows, nothing stays selected.
        selection->clear();
    }
    d->syncing = false;
    // Also when the current row stayed empty across a reset, which reports no change.
    emit currentRowChanged();
}

void DataGrid::onCurrentChanged(const QModelIndex& current) {
    if (d->syncing)
        return; // selectQueryRow reports once it is done
    const int row = d->model->queryRow(current);
    // Only rows within the query's record count move it; group rows and rows past the count change
    // only the view.
    if (row >= 0 && d->query && d->query->active() && row < d->query->recordCount()) {
        d->query->setRecNo(row);
        emit currentRecordChanged(row);
    }
    // Sent for every change, group rows included, so listeners can refresh whatever depends on the
    // current row.
    emit currentRowChanged();
}

} // namespace platform
