#pragma once

#include "platform/gui/GridModel.h"

#include <QStringList>
#include <QWidget>
#include <vector>

class QTreeView;

namespace platform {

class Query;
class GridGroupBand;
class GridHeader;

// The data grid: one table view over the rows of an open query, whole-row selection,
// captioned columns, sorting by a header click, and a grouping band into which the user drags
// column headers to group the rows (several levels). The model reads the query's rows directly.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setQuery(Query* query);
    void addColumn(const QString& field, const QString& caption, int width);
    void setColumnCaption(const QString& field, const QString& caption);
    const std::vector<GridColumn>& columns() const;

    // Call after the query opened or closed: the model is rebuilt and the grid's current row
    // follows the query's current row.
    void reload();
    // Makes the grid's current row the query's current row (after a locate).
    void syncFromQuery();

    // Shows or hides the band at once; reads no rows. Hiding it also ends any grouping, since
    // the band is the only place where the user could see and undo it.
    void setGroupByBoxVisible(bool visible);
    bool groupByBoxVisible() const;
    // What dragging headers into the band does; grouping by anything shows the band.
    void setGroupedFields(const QStringList& fields);
    QStringList groupedFields() const;
    // Groups by one more column at level (or moves it there); -1 appends it as the innermost.
    void groupByField(const QString& field, int level = -1);
    void ungroupField(const QString& field);

    // A header click: ascending first, descending on the next click; -1 restores query order.
    void sortByColumn(int column, Qt::SortOrder order);

    // The query row of the grid's current data row, -1 on a group row or none.
    int currentRecord() const;
    // Whether the current row is a group row: the query's current row is then a data row the
    // user did not pick, and nothing should act on it.
    bool onGroupRow() const;

    QTreeView* view() const;
    GridModel* model() const;
    GridGroupBand* groupBand() const;
    GridHeader* header() const;

signals:
    // A data row (not a group row) was double-clicked.
    void rowDoubleClicked();
    // The user moved to another data row; the query's current row already follows it.
    void currentRecordChanged(int row);
    // The grid's current row changed in any way: another data row, a group row, none.
    void currentRowChanged();

private:
    void afterModelReset();
    void selectQueryRow();
    void onCurrentChanged(const QModelIndex& current);
    void onHeaderClicked(int section);
    void spanGroupRows(const QModelIndex& parent);

    struct Impl;
    Impl* d;
};

} // namespace platform
