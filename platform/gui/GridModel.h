#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <memory>
#include <vector>

namespace platform {

class Query;

struct GridColumn {
    QString field;   // column name of the query, any case
    QString caption; // header text, centred
    int width = 100;
};

// The grid's rows as a tree over the rows of an open query. Ungrouped, the root holds one leaf
// per query row; grouped, the root holds group rows (one level per grouped column) and the
// deepest groups hold the leaves. Nothing is copied out of the query: a leaf is a query row
// number, its cells are read through the query when the view asks for them, and the order is a
// permutation of row numbers, so sorting never moves the query's own rows.
class GridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        QueryRowRole = Qt::UserRole + 1, // the query row of a leaf, -1 on a group row
        IsGroupRole,                     // true on a group row
        FieldRole,                       // header data: the column's field
    };

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    void setQuery(Query* query);
    Query* query() const { return query_; }

    void addColumn(const GridColumn& column);
    void setColumnCaption(const QString& field, const QString& caption);
    const std::vector<GridColumn>& columns() const { return columns_; }
    int columnOf(const QString& field) const; // -1 when the grid has no such column

    // Reads the query's shape and row count again; call after it opened or closed.
    void rebuild();

    // Grouping levels, outermost first; fields the grid has no column for are dropped.
    void setGroupedFields(const QStringList& fields);
    QStringList groupedFields() const;
    bool isGrouped() const { return !groupColumns_.empty(); }

    // column -1 restores the query's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    bool isGroup(const QModelIndex& index) const;
    int queryRow(const QModelIndex& index) const;       // -1 for a group row or an invalid index
    QModelIndex indexOfQueryRow(int row) const;         // column 0; invalid when not shown
    int leafCount(const QModelIndex& groupIndex) const; // the rows below a group

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node;

    bool queryReadable() const;
    int childCount(const Node* node) const;
    Node* nodeOf(const QModelIndex& index) const; // the group an index stands for, or null
    void buildOrder();
    void buildGroups(Node* node, int level);
    QString groupText(const Node* node) const;

    Query* query_ = nullptr;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldIndex_;   // per grid column: the query's column, -1 when none
    std::vector<int> groupColumns_; // grid columns, outermost level first
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::vector<int> order_;    // query rows in shown order (groups, then the sort)
    std::vector<int> position_; // inverse of order_
    std::unique_ptr<Node> root_;
};

} // namespace platform
