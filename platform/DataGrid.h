#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

class QTreeView;

namespace platform {

class Query;

struct GridColumn {
    QString field;    // column name of the query, any case
    QString caption;  // header text, centred
    int width = 100;
};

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

    void setGroupByBoxVisible(bool visible);  // shows or hides the band; reads no rows
    bool groupByBoxVisible() const;
    void setGroupedFields(const QStringList& fields);  // what dragging headers into the band does
    QStringList groupedFields() const;

    QTreeView* view() const;

signals:
    // A data row (not a group row) was double-clicked.
    void rowDoubleClicked();
    // The user moved to another data row; the query's current row already follows it.
    void currentRecordChanged(int row);

private:
    struct Impl;
    Impl* d;
};

} // namespace platform
