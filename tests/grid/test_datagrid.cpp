// The data grid over a small lending table: the flat and the grouped model, sorting by a
// permutation, the mapping of the grid's current row to the query's, the grouping band.

#include "platform/data/Database.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/GridGroupBand.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLayout>
#include <QMimeData>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using platform::DataGrid;
using platform::GridModel;

namespace {

// Seven lendings; one without a borrower, so a group of nulls exists.
struct Fixture {
    testsupport::TempFolder folder;
    platform::Connection connection;
    platform::Query query{&connection};
    int opens = 0;

    Fixture() {
        connection.setConnectionString(
            u"Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source="_s +
            folder.path(u"grid.db"_s) +
            u";Persist Security Info=True;Jet OLEDB:Database Password=pw"_s);
        connection.create();
        connection.executeNative(u"pragma synchronous = off"_s); // a scratch file
        connection.executeNative(u"create table lend (oid INTEGER PRIMARY KEY, "
                                 u"usr VARCHAR(50), onm VARCHAR(50), days INTEGER)"_s);
        connection.executeNative(u"insert into lend values (1, '张三', '书A', 3), "
                                 u"(2, '李四', '书B', 1), (3, '张三', '书C', 2), "
                                 u"(4, '王五', '书D', 3), (5, '张三', '书E', 1), "
                                 u"(6, '李四', '书F', 2), (7, null, '书G', 3)"_s);
        query.setAfterOpen([this] { ++opens; });
        query.setSql(u"select * from lend order by oid"_s);
        query.open();
    }

    int oidOf(int queryRow) const {
        return query.text(queryRow, query.fieldIndex(u"oid"_s)).toInt();
    }
};

void addColumns(DataGrid& grid) {
    grid.addColumn(u"usr"_s, u"借出人"_s, 120);
    grid.addColumn(u"onm"_s, u"名称"_s, 200);
    grid.addColumn(u"days"_s, u"可借天数"_s, 90);
}

// The oids of the data rows directly below parent, in shown order.
QList<int> shownOids(const Fixture& f, const GridModel& model, const QModelIndex& parent = {}) {
    QList<int> oids;
    for (int r = 0; r < model.rowCount(parent); ++r)
        oids.append(f.oidOf(model.queryRow(model.index(r, 0, parent))));
    return oids;
}

QStringList shownTexts(const GridModel& model, const QModelIndex& parent = {}) {
    QStringList texts;
    for (int r = 0; r < model.rowCount(parent); ++r)
        texts.append(model.index(r, 0, parent).data().toString());
    return texts;
}

// A drag that Qt would deliver, sent to the drop target directly: the headless platform cannot
// run QDrag::exec, so the test plays the events the target receives at the end of a drag.
bool dropOn(QWidget* target, const QPoint& pos, const platform::GridColumnDrag& column) {
    std::unique_ptr<QMimeData> mime(platform::makeColumnDragMime(column));
    QDragEnterEvent enter(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT
private slots:
    void flatModelShowsQueryRows();
    void closedQueryShowsColumnsOnly();
    void sortsByPermutation_data();
    void sortsByPermutation();
    void headerClickSortsAscendingThenDescending();
    void groupsByOneColumn();
    void groupsByTwoColumns();
    void currentRowMapsToQueryRow();
    void bandShowsAndHidesWithoutReadingRows();
    void headerDraggedIntoBandGroups();
    void doubleClickOnDataRowOnly();
};

void TestDataGrid::flatModelShowsQueryRows() {
    Fixture f;
    DataGrid grid;
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    addColumns(grid);
    grid.setQuery(&f.query);

    const GridModel& model = *grid.model();
    QCOMPARE(model.rowCount(), 7);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(shownOids(f, model), QList<int>({1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(model.index(1, 0).data().toString(), u"李四"_s);
    QCOMPARE(model.index(3, 1).data().toString(), u"书D"_s);
    QCOMPARE(model.index(6, 2).data().toString(), u"3"_s);
    QCOMPARE(model.index(6, 0).data().toString(), QString()); // null reads as empty
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), u"可借天数"_s);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignCenter));
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemNeverHasChildren);
    QVERIFY(!grid.view()->rootIsDecorated());
    QCOMPARE(grid.view()->selectionBehavior(), QAbstractItemView::SelectRows);

    grid.reload(); // widths survive a rebuild
    QCOMPARE(grid.view()->header()->sectionSize(0), 120);
    QCOMPARE(grid.view()->header()->sectionSize(1), 200);
    // The grid starts on the query's current row.
    QCOMPARE(grid.currentRecord(), 0);
}

void TestDataGrid::closedQueryShowsColumnsOnly() {
    Fixture f;
    DataGrid grid;
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    addColumns(grid);
    grid.setQuery(&f.query);
    grid.setGroupedFields({u"usr"_s});
    f.query.close();
    grid.reload();
    QCOMPARE(grid.model()->rowCount(), 0);
    QCOMPARE(grid.model()->columnCount(), 3);
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), u"借出人"_s);
    QCOMPARE(grid.currentRecord(), -1);

    f.query.open();
    grid.reload();
    QCOMPARE(grid.model()->rowCount(), 4); // the grouping outlives the closed query
}

void TestDataGrid::sortsByPermutation_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QList<int>>("oids");
    // Equal values keep the query's order, in both directions.
    QTest::newRow("days ascending") << 2 << Qt::AscendingOrder << QList<int>{2, 5, 3, 6, 1, 4, 7};
    QTest::newRow("days descending") << 2 << Qt::DescendingOrder << QList<int>{1, 4, 7, 3, 6, 2, 5};
    QTest::newRow("name descending") << 1 << Qt::DescendingOrder << QList<int>{7, 6, 5, 4, 3, 2, 1};
    QTest::newRow("borrower ascending, null first")
        << 0 << Qt::AscendingOrder << QList<int>{7}; // only the first checked
    QTest::newRow("query order again")
        << -1 << Qt::AscendingOrder << QList<int>{1, 2, 3, 4, 5, 6, 7};
}

void TestDataGrid::sortsByPermutation() {
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QList<int>, oids);
    Fixture f;
    DataGrid grid;
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    addColumns(grid);
    grid.setQuery(&f.query);
    grid.sortByColumn(2, Qt::DescendingOrder); // a sort before, to be replaced
    grid.sortByColumn(column, order);
    QCOMPARE(shownOids(f, *grid.model()).mid(0, oids.size()), oids);
    // The query's rows stay where they were.
    for (int row = 0; row < 7; ++row)
        QCOMPARE(f.oidOf(row), row + 1);
    QCOMPARE(f.opens, 1);
}

void TestDataGrid::headerClickSortsAscendingThenDescending() {
    Fixture f;
    DataGrid grid;
    addColumns(grid);
    grid.setQuery(&f.query);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QHeaderView* header = grid.view()->header();
    const QPoint daysHeader(header->sectionViewportPosition(2) + header->sectionSize(2) / 2,
                            header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, daysHeader);
    QCOMPARE(shownOids(f, *grid.model()), QList<int>({2, 5, 3, 6, 1, 4, 7}));
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, daysHeader);
    QCOMPARE(shownOids(f, *grid.model()), QList<int>({1, 4, 7, 3, 6, 2, 5}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestDataGrid::groupsByOneColumn() {
    Fixture f;
    DataGrid grid;
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    addColumns(grid);
    grid.setQuery(&f.query);
    grid.setGroupedFields({u"USR"_s}); // fields are matched without regard to case

    const GridModel& model = *grid.model();
    QCOMPARE(grid.groupedFields(), QStringList({u"usr"_s}));
    QVERIFY(grid.view()->rootIsDecorated());
    QVERIFY(grid.groupByBoxVisible());
    QCOMPARE(grid.groupBand()->chipCaptions(), QStringList({u"借出人"_s}));

    // Nulls come first; the other groups in the order of their values.
    QStringList texts = shownTexts(model);
    QCOMPARE(texts.size(), 4);
    QCOMPARE(texts.takeFirst(), u"借出人: (1)"_s);
    texts.sort();
    QStringList expected{u"借出人: 张三 (3)"_s, u"借出人: 李四 (2)"_s, u"借出人: 王五 (1)"_s};
    expected.sort();
    QCOMPARE(texts, expected);

    const QMap<QString, QList<int>> leaves{{u"借出人: (1)"_s, {7}},
                                           {u"借出人: 张三 (3)"_s, {1, 3, 5}},
                                           {u"借出人: 李四 (2)"_s, {2, 6}},
                                           {u"借出人: 王五 (1)"_s, {4}}};
    for (int r = 0; r < model.rowCount(); ++r) {
        const QModelIndex group = model.index(r, 0);
        QVERIFY(model.isGroup(group));
        QCOMPARE(model.queryRow(group), -1);
        QCOMPARE(model.index(r, 1).data(), QVariant());
        QCOMPARE(shownOids(f, model, group), leaves.value(group.data().toString()));
        QCOMPARE(model.leafCount(group), leaves.value(group.data().toString()).size());
        // Every leaf maps back to itself.
        for (int leaf = 0; leaf < model.rowCount(group); ++leaf) {
            const QModelIndex index = model.index(leaf, 0, group);
            QCOMPARE(model.indexOfQueryRow(model.queryRow(index)), index);
        }
    }

    // Sorting orders the rows inside each group.
    grid.sortByColumn(1, Qt::DescendingOrder);
    for (int r = 0; r < model.rowCount(); ++r) {
        const QModelIndex group = model.index(r, 0);
        if (group.data().toString() == u"借出人: 张三 (3)"_s)
            QCOMPARE(shownOids(f, model, group), QList<int>({5, 3, 1}));
    }
}

void TestDataGrid::groupsByTwoColumns() {
    Fixture f;
    DataGrid grid;
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    addColumns(grid);
    grid.setQuery(&f.query);
    grid.setGroupedFields({u"days"_s, u"usr"_s});

    const GridModel& model = *grid.model();
    QCOMPARE(shownTexts(model),
             QStringList({u"可借天数: 1 (2)"_s, u"可借天数: 2 (2)"_s, u"可借天数: 3 (3)"_s}));
    QCOMPARE(grid.groupBand()->chipCaptions(), QStringList({u"可借天数"_s, u"借出人"_s}));

    const QModelIndex three = model.index(2, 0);
    QStringList inner = shownTexts(model, three);
    QCOMPARE(inner.takeFirst(), u"借出人: (1)"_s);
    inner.sort();
    QStringList expected{u"借出人: 张三 (1)"_s, u"借出人: 王五 (1)"_s};
    expected.sort();
    QCOMPARE(inner, expected);

    // Inner groups hold the right rows, and a query row leads back to its nested place.
    QList<int> underThree;
    for (int r = 0; r < model.rowCount(three); ++r) {
        const QModelIndex group = model.index(r, 0, three);
        QVERIFY(model.isGroup(group));
        QCOMPARE(model.rowCount(group), 1);
        const QModelIndex leaf = model.index(0, 0, group);
        QVERIFY(!model.isGroup(leaf));
        QCOMPARE(model.indexOfQueryRow(model.queryRow(leaf)), leaf);
        QCOMPARE(leaf.parent().parent(), three);
        underThree += shownOids(f, model, group);
    }
    std::sort(underThree.begin(), underThree.end());
    QCOMPARE(underThree, QList<int>({1, 4, 7}));

    grid.ungroupField(u"days"_s);
    QCOMPARE(grid.groupedFields(), QStringList({u"usr"_s}));
    QCOMPARE(model.rowCount(), 4);
}

void TestDataGrid::currentRowMapsToQueryRow() {
    Fixture f;
    DataGrid grid;
    addColumns(grid);
    grid.setQuery(&f.query);
    QSignalSpy moved(&grid, &DataGrid::currentRecordChanged);
    grid.sortByColumn(1, Qt::DescendingOrder); // shown: 7 6 5 4 3 2 1

    // The user moves: the query follows to the row shown there, its own rows unmoved.
    QTreeView* view = grid.view();
    view->setCurrentIndex(grid.model()->index(0, 0));
    QCOMPARE(f.query.recNo(), 6);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(f.query.recNo(), 5);
    QCOMPARE(f.oidOf(f.query.recNo()), 6);
    QCOMPARE(moved.size(), 2);
    QCOMPARE(moved.last().at(0).toInt(), 5);

    // A locate moves the query; syncing moves the grid without reporting a user move.
    QVERIFY(f.query.locate(u"oid"_s, 2));
    grid.syncFromQuery();
    QCOMPARE(grid.currentRecord(), 1);
    QCOMPARE(view->currentIndex().row(), 5);
    QCOMPARE(moved.size(), 2);

    // Grouped, a collapsed group opens to show the query's row; a group row moves nothing.
    grid.setGroupedFields({u"usr"_s});
    QCOMPARE(grid.currentRecord(), 1);
    const QModelIndex group = view->currentIndex().parent();
    view->collapse(group);
    view->setCurrentIndex(group);
    QCOMPARE(f.query.recNo(), 1);
    QCOMPARE(moved.size(), 2);
    grid.syncFromQuery();
    QVERIFY(view->isExpanded(group));
    QCOMPARE(grid.currentRecord(), 1);

    // After a reload the grid is on the query's current row again.
    f.query.close();
    f.query.open();
    f.query.setRecNo(3);
    grid.reload();
    QCOMPARE(grid.currentRecord(), 3);
}

void TestDataGrid::bandShowsAndHidesWithoutReadingRows() {
    Fixture f;
    DataGrid grid;
    addColumns(grid);
    grid.setQuery(&f.query);
    f.query.setRecNo(4);
    grid.syncFromQuery();
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy layouts(grid.model(), &QAbstractItemModel::layoutAboutToBeChanged);

    QVERIFY(!grid.groupByBoxVisible());
    grid.setGroupByBoxVisible(true);
    QVERIFY(grid.groupByBoxVisible());
    QVERIFY(!grid.groupBand()->isHidden());
    QCOMPARE(resets.size(), 0);
    QCOMPARE(layouts.size(), 0);
    QCOMPARE(grid.model()->rowCount(), 7);

    // Hiding the band ends the grouping: the rows are regrouped, the query is not read again.
    grid.setGroupedFields({u"usr"_s});
    grid.setGroupByBoxVisible(false);
    QVERIFY(grid.groupedFields().isEmpty());
    QVERIFY(grid.groupBand()->isHidden());
    QCOMPARE(grid.model()->rowCount(), 7);
    QVERIFY(!grid.view()->rootIsDecorated());
    QCOMPARE(f.opens, 1);
    QCOMPARE(f.query.recNo(), 4);
    QCOMPARE(grid.currentRecord(), 4);

    // Hiding a band that groups nothing rebuilds nothing.
    resets.clear();
    grid.setGroupByBoxVisible(true);
    grid.setGroupByBoxVisible(false);
    QCOMPARE(resets.size(), 0);
}

void TestDataGrid::headerDraggedIntoBandGroups() {
    Fixture f;
    DataGrid grid;
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    addColumns(grid);
    grid.setQuery(&f.query);
    grid.resize(700, 300);
    grid.setGroupByBoxVisible(true);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    platform::GridGroupBand* band = grid.groupBand();
    platform::GridHeader* header = grid.header();
    const auto settle = [&] { band->layout()->activate(); };
    QCOMPARE(header->fieldOf(0), u"usr"_s);
    QCOMPARE(header->fieldOf(2), u"days"_s);

    // The header section carries its field, as the header's own drag does.
    QVERIFY(dropOn(band, QPoint(band->width() - 5, 10), {header->fieldOf(0), false}));
    QCOMPARE(grid.groupedFields(), QStringList({u"usr"_s}));
    QCOMPARE(grid.model()->rowCount(), 4);
    settle();

    // Dropped left of the first chip: the outer level.
    QVERIFY(dropOn(band, QPoint(1, 10), {header->fieldOf(2), false}));
    QCOMPARE(grid.groupedFields(), QStringList({u"days"_s, u"usr"_s}));
    QCOMPARE(band->chipFields(), QStringList({u"days"_s, u"usr"_s}));
    settle();

    // A chip moved to the right end of the band becomes the inner level.
    QVERIFY(dropOn(band, QPoint(band->width() - 5, 10), {u"days"_s, true}));
    QCOMPARE(grid.groupedFields(), QStringList({u"usr"_s, u"days"_s}));

    // The header takes back chips only; a header section dropped on it does nothing.
    QVERIFY(!dropOn(header->viewport(), QPoint(10, 5), {u"onm"_s, false}));
    QVERIFY(dropOn(header->viewport(), QPoint(10, 5), {u"usr"_s, true}));
    QCOMPARE(grid.groupedFields(), QStringList({u"days"_s}));
    QCOMPARE(band->chipCaptions(), QStringList({u"可借天数"_s}));
    QVERIFY(dropOn(header->viewport(), QPoint(10, 5), {u"days"_s, true}));
    QVERIFY(grid.groupedFields().isEmpty());
    QVERIFY(!grid.view()->rootIsDecorated());
    QCOMPARE(grid.model()->rowCount(), 7);
}

void TestDataGrid::doubleClickOnDataRowOnly() {
    Fixture f;
    DataGrid grid;
    addColumns(grid);
    grid.setQuery(&f.query);
    grid.setGroupedFields({u"usr"_s});
    grid.resize(600, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy doubleClicked(&grid, &DataGrid::rowDoubleClicked);

    QTreeView* view = grid.view();
    // The view takes a double click only after the press of a first click, as a real mouse gives.
    const auto doubleClick = [view](const QModelIndex& index) {
        const QPoint pos = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, pos);
    };
    const QModelIndex group = grid.model()->index(1, 0);
    const QModelIndex leaf = grid.model()->index(0, 1, group);
    doubleClick(leaf);
    QCOMPARE(doubleClicked.size(), 1);
    QCOMPARE(f.query.recNo(), grid.model()->queryRow(leaf));

    doubleClick(group);
    QCOMPARE(doubleClicked.size(), 1);
    QVERIFY(!view->isExpanded(group)); // a group row opens and closes instead
}

QTEST_MAIN(TestDataGrid)
#include "test_datagrid.moc"
