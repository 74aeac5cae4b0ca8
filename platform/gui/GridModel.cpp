/*
 * Presents the rows of a query as a tree grouped by chosen columns. order_ is a permutation of
 * query rows sorted by the grouping columns, then the sort column; a tree of Node objects splits
 * consecutive runs of it into groups, one level per grouping column, and position_ maps each query
 * row back to its place in order_. Each index's internal pointer is its parent node: under a node
 * above the deepest level, the row picks a group; under a deepest node, the row is an offset into
 * its run. Every change of query, columns, grouping or sort goes through rebuild, which resets the
 * model and rebuilds field indexes, order and tree in that order.
 */
#include "platform/gui/GridModel.h"

#include "platform/data/Database.h"

#include <QFont>
#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace platform {

// A group row, or the root. Its leaves are the run order_[begin, end): the order puts the rows
// of one group next to each other, so a group needs no list of its own.
struct GridModel::Node {
    Node* parent = nullptr;
    int row = 0;   // position among the parent's groups
    int depth = 0; // 0 for the root; a group of level k has depth k + 1
    int begin = 0;
    int end = 0;
    std::vector<std::unique_ptr<Node>> groups; // filled while depth < the number of levels
};

GridModel::GridModel(QObject* parent)
    : QAbstractItemModel(parent), root_(std::make_unique<Node>()) {}

GridModel::~GridModel() = default;

void GridModel::setQuery(Query* query) {
    query_ = query;
    rebuild();
}

void GridModel::addColumn(const GridColumn& column) {
    columns_.push_back(column);
    rebuild();
}

// Case-insensitive; the first matching column wins.
int GridModel::columnOf(const QString& field) const {
    for (int c = 0; c < int(columns_.size()); ++c) {
        if (columns_[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void GridModel::setColumnCaption(const QString& field, const QString& caption) {
    const int c = columnOf(field);
    if (c < 0)
        return;
    columns_[c].caption = caption;
    // The header updates at once; a full rebuild is needed only when the column is a grouping
    // level, since only then do group rows show the caption.
    emit headerDataChanged(Qt::Horizontal, c, c);
    // Group rows repeat the caption.
    if (std::find(groupColumns_.begin(), groupColumns_.end(), c) != groupColumns_.end())
        rebuild();
}

bool GridModel::queryReadable() const {
    // Every read from the query is behind this check.
    return query_ && query_->active();
}

void GridModel::rebuild() {
    beginResetModel();
    // A column stays -1 when the query is closed or lacks its field; it then shows nothing and is
    // skipped as a sort or group key.
    fieldIndex_.assign(columns_.size(), -1);
    if (queryReadable()) {
        for (int c = 0; c < int(columns_.size()); ++c)
            fieldIndex_[c] = query_->fieldIndex(columns_[c].field);
    }
    buildOrder();
    // The old tree is replaced inside the reset, so views forget indexes that pointed into it
    // before it is freed.
    root_ = std::make_unique<Node>();
    root_->end = int(order_.size());
    buildGroups(root_.get(), 0);
    endResetModel();
}

void GridModel::setGroupedFields(const QStringList& fields) {
    std::vector<int> levels;
    // Unknown fields are dropped and duplicates kept at their first place: with columns a and b,
    // the list b, x, B, a gives levels b then a.
    for (const QString& field : fields) {
        const int c = columnOf(field);
        if (c >= 0 && std::find(levels.begin(), levels.end(), c) == levels.end())
            levels.push_back(c);
    }
    // An unchanged list skips the reset, so the view keeps its expansion and selection.
    if (levels == groupColumns_)
        return;
    groupColumns_ = std::move(levels);
    rebuild();
}

QStringList GridModel::groupedFields() const {
    QStringList fields;
    for (int c : groupColumns_)
        fields.append(columns_[c].field);
    return fields;
}

void GridModel::sort(int column, Qt::SortOrder order) {
    // A column past the end becomes -1, the query's own order.
    if (column >= int(columns_.size()))
        column = -1;
    sortColumn_ = column;
    sortOrder_ = order;
    rebuild();
}

void GridModel::buildOrder() {
    // A closed query gives no rows, and with them an empty order and no groups.
    const int count = queryReadable() ? query_->recordCount() : 0;
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), 0);

    // Groups first, each ascending unless it is the sorted column; then the sorted column.
    struct Key {
        int field;
        bool descending;
    };
    std::vector<Key> keys;
    const bool descending = sortOrder_ == Qt::DescendingOrder;
    for (int c : groupColumns_)
        keys.push_back({fieldIndex_[c], c == sortColumn_ && descending});
    if (sortColumn_ >= 0 &&
        std::find(groupColumns_.begin(), groupColumns_.end(), sortColumn_) == groupColumns_.end())
        keys.push_back({fieldIndex_[sortColumn_], descending});
    // Keys whose field did not resolve are dropped; with none left the query order is kept.
    std::erase_if(keys, [](const Key& key) { return key.field < 0; });

    if (!keys.empty()) {
        // Stable, so rows that compare equal keep the query's order.
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            for (const Key& key : keys) {
                // Keys are tried in order until one differs: grouping by city, then sorting by
                // amount descending, puts rows of one city together with the largest amount first.
                const int c = query_->compare(key.field, a, b);
                if (c != 0)
                    return key.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    position_.assign(count, 0);
    // position_ is the inverse of order_: order 2, 0, 1 gives position_[2] = 0, position_[0] = 1
    // and position_[1] = 2.
    for (int i = 0; i < count; ++i)
        position_[order_[i]] = i;
}

void GridModel::buildGroups(Node* node, int level) {
    if (level >= int(groupColumns_.size()))
        return;
    const int field = fieldIndex_[groupColumns_[level]];
    int start = node->begin;
    // Cuts the node's run wherever this level's value changes, and at i == end for the last run.
    // Values A, A, B over [0, 3) give groups [0, 2) and [2, 3); an empty run makes no groups; an
    // unresolved field makes one group covering the whole run.
    for (int i = node->begin + 1; i <= node->end; ++i) {
        const bool boundary =
            i == node->end || (field >= 0 && query_->compare(field, order_[i - 1], order_[i]) != 0);
        if (!boundary)
            continue;
        auto group = std::make_unique<Node>();
        group->parent = node;
        group->row = int(node->groups.size());
        group->depth = level + 1;
        group->begin = start;
        group->end = i;
        buildGroups(group.get(), level + 1);
        node->groups.push_back(std::move(group));
        start = i;
    }
}

int GridModel::childCount(const Node* node) const {
    // Nodes above the deepest level have groups as children; the deepest nodes have their run's
    // rows.
    if (node->depth < int(groupColumns_.size()))
        return int(node->groups.size());
    return node->end - node->begin;
}

GridModel::Node* GridModel::nodeOf(const QModelIndex& index) const {
    if (!index.isValid())
        return nullptr;
    auto* parentNode = static_cast<Node*>(index.internalPointer());
    // The pointer is the parent node, so the index is a group only when that parent still has
    // group levels below it.
    if (parentNode->depth < int(groupColumns_.size()))
        return parentNode->groups[index.row()].get();
    return nullptr;
}

bool GridModel::isGroup(const QModelIndex& index) const {
    return nodeOf(index) != nullptr;
}

int GridModel::queryRow(const QModelIndex& index) const {
    if (!index.isValid() || isGroup(index))
        return -1;
    const auto* parentNode = static_cast<const Node*>(index.internalPointer());
    // A data row's row number is its offset in the parent's run of order_.
    return order_[parentNode->begin + index.row()];
}

QModelIndex GridModel::indexOfQueryRow(int row) const {
    if (row < 0 || row >= int(position_.size()))
        return {};
    const int pos = position_[row];
    Node* node = root_.get();
    // Descends one level per grouping column; the groups of a node are contiguous and ordered by
    // begin, so a binary search finds the one holding pos. With groups starting at 0, 2 and 5, pos
    // 3 lands in the one starting at 2.
    while (node->depth < int(groupColumns_.size())) {
        // The group whose run holds the position: the last one starting at or before it.
        auto it = std::upper_bound(node->groups.begin(), node->groups.end(), pos,
                                   [](int p, const auto& group) { return p < group->begin; });
        // Reached when the node has no groups.
        if (it == node->groups.begin())
            return {};
        node = std::prev(it)->get();
    }
    return createIndex(pos - node->begin, 0, node);
}

int GridModel::leafCount(const QModelIndex& groupIndex) const {
    const Node* node = nodeOf(groupIndex);
    return node ? node->end - node->begin : 0;
}

QString GridModel::groupText(const Node* node) const {
    // depth minus one is the level, and with it the grouping column.
    const int column = groupColumns_[node->depth - 1];
    const int field = fieldIndex_[column];
    const QString value =
        field >= 0 && queryReadable() ? query_->text(order_[node->begin], field) : QString();
    const QString count = u'(' + QString::number(node->end - node->begin) + u')';
    // Caption, value and row count, as "City: Paris (3)"; an empty value leaves "City: (3)".
    if (value.isEmpty())
        return columns_[column].caption + u": "_s + count;
    return columns_[column].caption + u": "_s + value + u' ' + count;
}

QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const {
    // Only column 0 has children, as the tree views expect.
    if (row < 0 || column < 0 || column >= columnCount() || parent.column() > 0)
        return {};
    // A data row as parent gives no node, hence no children.
    Node* node = parent.isValid() ? nodeOf(parent) : root_.get();
    if (!node || row >= childCount(node))
        return {};
    return createIndex(row, column, node);
}

QModelIndex GridModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    auto* parentNode = static_cast<Node*>(child.internalPointer());
    if (parentNode == root_.get())
        return {};
    return createIndex(parentNode->row, 0, parentNode->parent);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    const Node* node = parent.isValid() ? nodeOf(parent) : root_.get();
    return node ? childCount(node) : 0;
}

int GridModel::columnCount(const QModelIndex&) const {
    return int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (const Node* group = nodeOf(index)) {
        switch (role) {
        case Qt::DisplayRole:
            // Only column 0 carries the group's text; its other columns stay empty.
            return index.column() == 0 ? QVariant(groupText(group)) : QVariant();
        case Qt::FontRole: {
            QFont font;
            font.setBold(true);
            return font;
        }
        case QueryRowRole:
            return -1;
        case IsGroupRole:
            return true;
        default:
            return {};
        }
    }
    const int row = queryRow(index);
    switch (role) {
    case Qt::DisplayRole: {
        const int field = fieldIndex_[index.column()];
        // The query may have been closed without a rebuild yet; show nothing rather than read.
        if (field < 0 || !queryReadable() || row >= query_->recordCount())
            return {};
        return query_->text(row, field);
    }
    case QueryRowRole:
        return row;
    case IsGroupRole:
        return false;
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return columns_[section].caption;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::InitialSortOrderRole:
        // The first click on a header sorts ascending.
        return int(Qt::AscendingOrder);
    case FieldRole:
        return columns_[section].field;
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Group rows are selectable, and unlike data rows may have children.
    if (isGroup(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace platform
