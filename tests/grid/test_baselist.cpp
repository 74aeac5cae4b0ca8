// The generic list form over a small item table: the condition from the form's filter controls,
// refreshing with the row limit and the remembered row, the button rule, delete / disable /
// enable with the confirmation, a failing statement, the keys and the statement memo.

#include "framework/BaseListU.h"
#include "framework/DataModule.h"
#include "framework/McxDateEdit.h"
#include "framework/McxTextEdit.h"
#include "framework/Mcxspinedit.h"
#include "platform/data/Database.h"
#include "platform/gui/GridGroupBand.h"
#include "schema/Schema.h"
#include "support/ScriptedUi.h"
#include "support/TestSupport.h"

#include <QHBoxLayout>
#include <QStatusBar>
#include <QTreeView>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace framework;

namespace {

// The program's schema in a fresh file, with five items: three lent in and around January,
// one disabled, one never lent.
class ListDataModule : public DataModule {
public:
    // Builds a fresh database in its own temporary folder for each fixture, so every test starts
    // from the same five rows. The oids are given explicitly because the tests name rows by them,
    // and listed in "ono" order they are 1 A100, 2 A101, 3 B200, 5 C300, with oid 4 A1X disabled.
    ListDataModule() {
        // The member `folder` is constructed before this body runs, so its path is usable here.
        ADOConnectionMain.setConnectionString(
            platform::connectionStringFor(folder.path(u"tolvane.dll"_s), u"Zx#5678"_s));
        ADOConnectionMain.create();
        // A scratch file: no waiting for the disk.
        ADOConnectionMain.executeNative(u"pragma synchronous = off"_s);
        schema::createSchema(ADOConnectionMain, schema::defaultCompanyName(),
                             schema::defaultItemKind());
        // Seconds default to 0, so at(2024, 1, 31, 23, 59) is 23:59:00 and only the row for 31
        // December passes seconds.
        const auto at = [](int y, int m, int d, int h, int min, int s = 0) {
            return QDateTime(QDate(y, m, d), QTime(h, min, s));
        };
        // Each add() below gives its values in this column order: oid, ono, onm, usr, days,
        // fromdt, status.
        platform::BulkInsert rows(
            ADOConnectionMain, u"base_book"_s,
            {u"oid"_s, u"ono"_s, u"onm"_s, u"usr"_s, u"days"_s, u"fromdt"_s, u"status"_s});
        rows.add({1, u"A100"_s, u"三国演义"_s, u"张三"_s, 7, at(2024, 1, 1, 0, 0), 1});
        // Lent at 23:59 on the 31st, so a "To 31 January" filter must reach the end of that day,
        // while an "on 31 January" filter misses it.
        rows.add({2, u"A101"_s, u"红楼梦"_s, u"李四"_s, 14, at(2024, 1, 31, 23, 59), 1});
        // The apostrophe in the name is what quoteInFilterFindsRow searches for, and "B200" keeps
        // this row out of every "ono like '%A%'" filter.
        rows.add({3, u"B200"_s, u"O'Brien 的书"_s, u"张三"_s, 0, at(2024, 2, 1, 0, 0), 1});
        // Status 2 is the disabled state, so this row appears only when cbStatus is ticked or
        // hidden; its time of 23:59:59 on 31 December tests the end of the "To" day.
        rows.add({4, u"A1X"_s, u"水浒传"_s, QVariant(), 5, at(2023, 12, 31, 23, 59, 59), 2});
        // No borrower and no date, so no date filter can ever match this row; it shows up only in
        // unfiltered lists and forms the empty group when grouping by usr.
        rows.add({5, u"C300"_s, u"西游记"_s, QVariant(), 5, QVariant(), 1});
    }
    // The destructor body runs before the members are destroyed, so the shared query and then the
    // connection close while the database file still exists.
    ~ListDataModule() override {
        ADOQueryShare.close();
        ADOConnectionMain.close(); // before the folder goes
    }

    QVariant value(const QString& sql) const { return ADOConnectionMain.nativeValue(sql); }
    // Reads the stored status directly, bypassing the form: 1 for an enabled item, 2 for a
    // disabled one in this data.
    int statusOf(int oid) const {
        return value(u"select status from base_book where oid = %1"_s.arg(oid)).toInt();
    }
    // A deleted row counts 0, so this is false after a confirmed delete.
    bool exists(int oid) const {
        return value(u"select count(*) from base_book where oid = %1"_s.arg(oid)).toInt() == 1;
    }

    testsupport::TempFolder folder;
};

// A list of items with a filter control of every kind, in this order. edtOnm is hidden, as a
// caller-preset filter is; memNote and ckFlag carry FilterTag though they never filter;
// edtQuick is an ordinary box with a column name.
class TestList : public TfrmBaseList {
public:
    // Every control is created in pnlFilter in the order the form's components are walked, and
    // BuildWhere adds conditions in that order.
    explicit TestList(QWidget* owner = nullptr) : TfrmBaseList(owner) {
        auto* row = new QHBoxLayout(pnlFilter);
        // Tags a control as a filter, binds it to a column through MFld, gives it a hint, and
        // returns the typed pointer so the members below keep their exact types.
        const auto filter = [this, row](auto* control, const QString& field, const QString& hint) {
            control->setTag(FilterTag);
            control->MFld = field;
            control->setHint(hint);
            row->addWidget(control);
            return control;
        };
        edtOno = filter(add<TMcxTextEdit>(u"edtOno"_s, pnlFilter), u"ono"_s, u"编号"_s);
        edtOnm = filter(add<TMcxTextEdit>(u"edtOnm"_s, pnlFilter), u"onm"_s, u"名称"_s);
        // Hidden on purpose: a hidden filter control still adds its condition, as "hidden filter
        // control filters" checks.
        edtOnm->hide();
        cbUsr = filter(add<TMcxComboBox>(u"cbUsr"_s, pnlFilter), u"usr"_s, u"借出人"_s);
        // MEqual makes this box produce "usr = '张三'" rather than a like with wildcards.
        cbUsr->MEqual = true;
        dtFrom = filter(add<TMcxDateEdit>(u"dtFrom"_s, pnlFilter), u"fromdt"_s, u"借出时间"_s);
        // "From" yields "fromdt >= #date#"; "To" below yields "fromdt - 1 < #date#", which keeps
        // the whole last day; dtOn has neither and yields an exact "fromdt = #date#".
        dtFrom->MFromTo = u"From"_s;
        dtTo = filter(add<TMcxDateEdit>(u"dtTo"_s, pnlFilter), u"fromdt"_s, u"至"_s);
        dtTo->MFromTo = u"To"_s;
        dtOn = filter(add<TMcxDateEdit>(u"dtOn"_s, pnlFilter), u"fromdt"_s, u"借出日"_s);
        // A spin box that shows 0 adds no condition.
        spDays = filter(add<TMcxspinedit>(u"spDays"_s, pnlFilter), u"days"_s, u"可借天数"_s);
        memNote = filter(add<TMcxMemo>(u"memNote"_s, pnlFilter), u"remark"_s, u"备注"_s);
        ckFlag = filter(add<TMcxCheckBox>(u"ckFlag"_s, pnlFilter), u"status"_s, u"标记"_s);
        ckFlag->setText(u"标记"_s);
        edtQuick = add<TMcxTextEdit>(u"edtQuick"_s, pnlFilter);
        // UnboundTag rather than FilterTag, so BuildWhere skips this box even though it has a
        // column name.
        edtQuick->setTag(UnboundTag);
        edtQuick->MFld = u"onm"_s;
        edtQuick->setHint(u"快速筛选"_s);
        row->addWidget(edtQuick);
        row->addStretch(1);

        // Arguments are the column, the header and the width; the grid shows only these four
        // columns, while the query still reads "oid" for the tests.
        grdMain->addColumn(u"ono"_s, u"图书编号"_s, 120);
        grdMain->addColumn(u"onm"_s, u"图书名称"_s, 200);
        grdMain->addColumn(u"usr"_s, u"借出人"_s, 100);
        grdMain->addColumn(u"fromdt"_s, u"借出时间"_s, 160);
    }

    // The base FormCreate runs first, and then these set the table, view and order. OrderText
    // starts with a space because it is appended straight after the where text, giving "... status
    // = 1 order by ono".
    void FormCreate() override {
        TfrmBaseList::FormCreate();
        TableName = u"base_book"_s;
        ViewName = u"base_book"_s;
        OrderText = u" order by ono"_s;
    }
    // Counts presses instead of opening an editor, so the tests can see whether a double-click
    // reached Edit.
    void btnEditClick() override { ++edits; }
    // The base handler still runs (it sets the button states); `opens` then shows whether the rows
    // were read again.
    void ADOQueryMainAfterOpen() override {
        TfrmBaseList::ADOQueryMainAfterOpen();
        ++opens;
    }

    TMcxTextEdit* edtOno;
    TMcxTextEdit* edtOnm;
    TMcxComboBox* cbUsr;
    TMcxDateEdit* dtFrom;
    TMcxDateEdit* dtTo;
    TMcxDateEdit* dtOn;
    TMcxspinedit* spDays;
    TMcxMemo* memNote;
    TMcxCheckBox* ckFlag;
    TMcxTextEdit* edtQuick;
    int edits = 0;
    int opens = 0;
};

// Members are built in this order and destroyed in reverse, so the form goes before the data
// module and its connection.
struct Fixture {
    ListDataModule data;
    testsupport::ScriptedUi ui;
    std::unique_ptr<TestList> form;

    // ShowSql is set before the form exists, because showSqlMemo expects the memo to follow the
    // value the form started with.
    explicit Fixture(bool showSql = false) {
        data.ShowSql = showSql;
        form = platform::createForm<TestList>(nullptr);
    }
    // Showing the form opens the query for the first time; before this, SqlText and the list are
    // empty.
    void show() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    int currentOid() { return int(form->ADOQueryMain.fieldByName(u"oid"_s).asInteger()); }
    // Reads "oid" from every record of the main query and gives an empty list while the query is
    // closed, as after a failing statement.
    QList<int> listedOids() const {
        const platform::Query& q = form->ADOQueryMain;
        QList<int> oids;
        for (int r = 0; q.active() && r < q.recordCount(); ++r)
            oids.append(q.text(r, q.fieldIndex(u"oid"_s)).toInt());
        return oids;
    }
    // "name=value" sets a control as the user would; FixedWhere and cbStatus are set directly.
    void set(const QString& setting) {
        // The name is the text before the first '=' and the value is everything after it, so
        // "FixedWhere= and usr is not null" gives the value " and usr is not null" with its
        // leading space.
        const QString name = setting.section(u'=', 0, 0);
        const QString value = setting.section(u'=', 1);
        if (name == u"FixedWhere") {
            form->FixedWhere = value;
        } else if (name == u"cbStatus") {
            // "hidden" hides the box and leaves it unticked; "ticked" shows it ticked; any other
            // value shows it unticked.
            form->cbStatus->setHidden(value == u"hidden");
            form->cbStatus->setChecked(value == u"ticked");
        } else if (const platform::Component* c = form->findComponent(name)) {
            if (auto* edit = c->as<TMcxTextEdit>())
                edit->setText(value);
            else if (auto* combo = c->as<TMcxComboBox>())
                combo->setText(value);
            else if (auto* date = c->as<TMcxDateEdit>())
                date->setDate(QDate::fromString(value, Qt::ISODate));
            else if (auto* spin = c->as<TMcxspinedit>())
                spin->setValue(value.toLongLong());
            else if (auto* memo = c->as<TMcxMemo>())
                memo->setText(value);
            else if (auto* check = c->as<TMcxCheckBox>())
                check->setChecked(value == u"1");
        } else {
            // A misspelt control name fails the test instead of being silently ignored.
            QFAIL(qPrintable(u"no control "_s + name));
        }
    }
};

} // namespace

// Each slot builds its own Fixture, so each test gets a new database file and a new form.
class TestBaseList : public QObject {
    Q_OBJECT
private slots:
    void layoutAsDesigned();
    void buildWhereWalksFilterControls_data();
    void buildWhereWalksFilterControls();
    void catalogueStatement();
    void quoteInFilterFindsRow();
    void dateFilters_data();
    void dateFilters();
    void refreshComesBackToCurrentRow();
    void emptyResultDisablesEditAndDelete();
    void doubleClickPressesEdit();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void disableAndEnable();
    void failingStatementLeavesFormUsable();
    void enterRefreshesAndEscCloses();
    void groupBoxActsAtOnce();
    void showSqlMemo_data();
    void showSqlMemo();
};

void TestBaseList::layoutAsDesigned() {
    Fixture f;
    TestList& form = *f.form;
    QVERIFY(form.windowState() & Qt::WindowMaximized);
    QCOMPARE(form.StatusBar1->panelText(0), u"* 双击列表可快速修改..."_s);
    QCOMPARE(form.defaultButton(), form.btnRefresh);
    QCOMPARE(form.cancelButton(), form.btnClose);
    QStringList limits;
    for (int i = 0; i < form.cbTop->count(); ++i)
        limits.append(form.cbTop->itemText(i));
    // The five row limits, in this order; the default below is the second one.
    QCOMPARE(limits, QStringList({u"5"_s, u"50"_s, u"500"_s, u"5000"_s, u"50000"_s}));
    QCOMPARE(form.cbTop->text(), u"50"_s);
    QVERIFY(form.cbTop->fixedList());
    QCOMPARE(form.cbTop->tag(), 0);
    QCOMPARE(form.cbTop->toolTip(), u"最多结果数量"_s);
    QCOMPARE(form.cbTop->accessibleName(), u"最多结果数量"_s);
    QCOMPARE(form.cbStatus->toolTip(), u"选中则只显示已停用的"_s);
    QCOMPARE(form.cbStatus->accessibleName(), u"停用"_s);
    QVERIFY(!form.cbStatus->isChecked() && !form.cbGroupByBox->isChecked());
    QVERIFY(form.btnDelete->MFld.isEmpty());
    QCOMPARE(form.pnlFilter->height(), 64);
    QVERIFY(form.memSQL->isReadOnly());
    QVERIFY(form.memSQL->isHidden());
    QVERIFY(!form.grdMain->groupByBoxVisible());

    // The base forms' components first, in design order.
    QStringList names;
    for (const platform::Component& c : form.components())
        names.append(c.name());
    const QStringList designed{u"btnNew"_s,    u"btnEdit"_s, u"btnDelete"_s,    u"btnRefresh"_s,
                               u"pnlTop"_s,    u"cbTop"_s,   u"cbGroupByBox"_s, u"cbStatus"_s,
                               u"pnlFilter"_s, u"grdMain"_s, u"memSQL"_s,       u"edtOno"_s};
    // The base forms' components come after btnClose, and the form's own first control, edtOno,
    // follows memSQL immediately.
    const qsizetype start = names.indexOf(u"btnNew"_s);
    QVERIFY(start > names.indexOf(u"btnClose"_s));
    QCOMPARE(names.mid(start, designed.size()), designed);

    // Menu: buttons from the left, then from the right the row limit, "分组", "停用".
    f.show();
    // Positions are mapped into pnlMenu so controls in nested panels can be compared along one
    // axis.
    const auto x = [&](QWidget* w) { return w->mapTo(form.pnlMenu, QPoint()).x(); };
    QVERIFY(x(form.btnClose) < x(form.btnNew) && x(form.btnNew) < x(form.btnEdit));
    QVERIFY(x(form.btnEdit) < x(form.btnDelete) && x(form.btnDelete) < x(form.btnRefresh));
    QVERIFY(x(form.btnRefresh) < x(form.cbStatus));
    QVERIFY(x(form.cbStatus) < x(form.cbGroupByBox) && x(form.cbGroupByBox) < x(form.cbTop));
    // Checked only after show(), once the layout has placed the memo.
    QCOMPARE(form.memSQL->height(), 89);
    QVERIFY(f.ui.verifyDone());
}

void TestBaseList::buildWhereWalksFilterControls_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("where");

    const QString status1 = u" and status = 1"_s;
    // With nothing set, the visible, unticked status box still adds " and status = 1".
    QTest::newRow("nothing set, form not on screen")
        << QStringList() << status1; // the status box's own setting counts
    QTest::newRow("status ticked") << QStringList{u"cbStatus=ticked"_s} << u" and status = 2"_s;
    QTest::newRow("status hidden") << QStringList{u"cbStatus=hidden"_s} << QString();
    // The settings are listed in reverse order so the test shows that the result follows component
    // order: FixedWhere, then ono, onm, usr, the three dates, days and last the status.
    QTest::newRow("every kind, in component order")
        << QStringList{u"spDays=5"_s,        u"dtOn=2024-01-05"_s,
                       u"dtTo=2024-01-31"_s, u"dtFrom=2024-01-01"_s,
                       u"cbUsr=张三"_s,      u"edtOnm=梦"_s,
                       u"edtOno=A"_s,        u"FixedWhere= and usr is not null"_s}
        << u" and usr is not null and ono like '%A%' and onm like '%梦%' and usr = '张三'"
           u" and fromdt >= #2024-01-01# and fromdt - 1 < #2024-01-31# and fromdt = #2024-01-05#"
           u" and days = 5 and status = 1"_s;
    QTest::newRow("hidden filter control filters")
        << QStringList{u"edtOnm=梦"_s} << u" and onm like '%梦%'"_s + status1;
    QTest::newRow("spin showing 0") << QStringList{u"spDays=0"_s} << status1;
    // Blanks are not trimmed: two spaces become a like condition of their own.
    QTest::newRow("blanks are a text")
        << QStringList{u"edtOno=  "_s} << u" and ono like '%  %'"_s + status1;
    QTest::newRow("memo and check box never filter")
        << QStringList{u"memNote=x"_s, u"ckFlag=1"_s} << status1;
    QTest::newRow("a box without FilterTag is no filter")
        << QStringList{u"edtQuick=A"_s} << status1;
}

// BuildWhere is called on a form that was never shown, so only WhereText is checked and nothing is
// read.
void TestBaseList::buildWhereWalksFilterControls() {
    QFETCH(QStringList, settings);
    QFETCH(QString, where);
    Fixture f;
    for (const QString& setting : settings)
        f.set(setting);
    f.form->BuildWhere();
    QCOMPARE(f.form->WhereText, where);
    QVERIFY(f.ui.verifyDone());
}

void TestBaseList::catalogueStatement() {
    Fixture f;
    f.set(u"edtOno=A1"_s);
    f.show();
    // "top 50" comes from cbTop's default; "where 1=1" lets every condition begin with " and".
    QCOMPARE(f.form->SqlText,
             u"select top 50 * from base_book where 1=1 and ono like '%A1%' and status = 1 "
             u"order by ono"_s);
    // A100 and A101 contain "A1"; A1X matches too but has status 2.
    QCOMPARE(f.listedOids(), QList<int>({1, 2})); // A1X is disabled
    QCOMPARE(f.form->grdMain->model()->rowCount(), 2);

    // The row limit takes effect at the next refresh.
    f.form->edtOno->clear();
    // Index 0 is "5". Only four rows are enabled, so the cap changes the statement but not the
    // rows.
    f.form->cbTop->setCurrentIndex(0);
    f.form->btnRefresh->Click();
    QVERIFY(f.form->SqlText.startsWith(u"select top 5 * from base_book where 1=1"_s));
    QCOMPARE(f.listedOids(), QList<int>({1, 2, 3, 5}));

    // Each of the five limits, chosen from the list as the user does, is the next statement's.
    for (const QString& limit : {u"5"_s, u"50"_s, u"500"_s, u"5000"_s, u"50000"_s}) {
        f.form->cbTop->setCurrentIndex(f.form->cbTop->findText(limit));
        f.form->btnRefresh->Click();
        // Every limit is at least the four enabled rows, so the list stays {1, 2, 3, 5} while only
        // the statement's number changes.
        QVERIFY2(f.form->SqlText.startsWith(u"select top "_s + limit + u" * from base_book"_s),
                 qPrintable(f.form->SqlText));
        QCOMPARE(f.listedOids(), QList<int>({1, 2, 3, 5}));
    }
    QVERIFY(f.ui.verifyDone());
}

void TestBaseList::quoteInFilterFindsRow() {
    Fixture f;
    f.set(u"edtOnm=O'Brien"_s);
    f.show();
    // The quote in the filter text must reach the statement escaped, or it would not find row 3.
    QCOMPARE(f.listedOids(), QList<int>({3}));
    QVERIFY(f.ui.verifyDone());
}

void TestBaseList::dateFilters_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QList<int>>("oids");
    // From 1 January to 31 January: "fromdt - 1 < #2024-01-31#" keeps row 2 at 23:59 on the 31st,
    // and row 3 at midnight on 1 February falls outside.
    QTest::newRow("January takes all of the 31st")
        << QStringList{u"dtFrom=2024-01-01"_s, u"dtTo=2024-01-31"_s} << QList<int>{1, 2};
    QTest::newRow("from 1 February, midnight on")
        << QStringList{u"dtFrom=2024-02-01"_s} << QList<int>{3};
    QTest::newRow("up to 31 December") << QStringList{u"dtTo=2023-12-31"_s} << QList<int>{4};
    QTest::newRow("on 1 January, midnight") << QStringList{u"dtOn=2024-01-01"_s} << QList<int>{1};
    // An exact "on" date matches only a midnight time, so row 2 at 23:59 is missed and the list is
    // empty.
    QTest::newRow("on 31 January misses 23:59")
        << QStringList{u"dtOn=2024-01-31"_s} << QList<int>{};
}

void TestBaseList::dateFilters() {
    QFETCH(QStringList, settings);
    QFETCH(QList<int>, oids);
    Fixture f;
    // The status box is hidden so the disabled row 4 is not filtered out and the dates alone
    // decide.
    f.set(u"cbStatus=hidden"_s);
    for (const QString& setting : settings)
        f.set(setting);
    f.show();
    QCOMPARE(f.listedOids(), oids);
    QVERIFY(f.ui.verifyDone());
}

void TestBaseList::refreshComesBackToCurrentRow() {
    Fixture f;
    f.show();
    QCOMPARE(f.listedOids(), QList<int>({1, 2, 3, 5}));
    QCOMPARE(f.currentOid(), 1);

    // The user moves to B200; a refresh comes back to it, in the query and in the grid.
    platform::DataGrid* grid = f.form->grdMain;
    // Query row 2 in "ono" order is B200, oid 3.
    grid->view()->setCurrentIndex(grid->model()->indexOfQueryRow(2));
    QCOMPARE(f.currentOid(), 3);
    f.form->btnRefresh->Click();
    // A second open, and the current record is back on oid 3, with the grid's current row matching
    // the query's.
    QCOMPARE(f.form->opens, 2);
    QCOMPARE(f.currentOid(), 3);
    QCOMPARE(grid->currentRecord(), f.form->ADOQueryMain.recNo());

    // Filtered out, it is lost silently: the list starts on its first row.
    f.set(u"edtOno=A"_s);
    f.form->btnRefresh->Click();
    QCOMPARE(f.listedOids(), QList<int>({1, 2}));
    QCOMPARE(f.currentOid(), 1);
    QCOMPARE(grid->currentRecord(), 0);
    QVERIFY(f.ui.verifyDone());
}

void TestBaseList::emptyResultDisablesEditAndDelete() {
    Fixture f;
    f.set(u"edtOno=zzz"_s);
    f.show();
    QCOMPARE(f.form->ADOQueryMain.recordCount(), 0);
    QVERIFY(!f.form->btnEdit->isEnabled());
    QVERIFY(!f.form->btnDelete->isEnabled());
    QVERIFY(f.form->btnNew->isEnabled());
    // With Edit disabled, a double-click does nothing and `edits` stays 0.
    f.form->grdMainDblClick();
    QCOMPARE(f.form->edits, 0);

    f.form->edtOno->clear();
    f.form->btnRefresh->Click();
    QVERIFY(f.form->btnEdit->isEnabled());
    QVERIFY(f.form->btnDelete->isEnabled());
    QVERIFY(f.ui.verifyDone());
}

void TestBaseList::doubleClickPressesEdit() {
    Fixture f;
    f.show();
    QTreeView* view = f.form->grdMain->view();
    // Selects row 1 (oid 2) with a single click before double-clicking, so the current record is
    // that row.
    const auto doubleClick = [view] {
        const QPoint pos = view->visualRect(view->model()->index(1, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, pos);
    };
    doubleClick();
    QCOMPARE(f.form->edits, 1);
    QCOMPARE(f.currentOid(), 2); // on the row double-clicked

    // Once with Edit hidden and once with it disabled; neither double-click reaches btnEditClick,
    // so the count stays 1.
    f.form->btnEdit->hide();
    doubleClick();
    f.form->btnEdit->show();
    f.form->btnEdit->setEnabled(false);
    doubleClick();
    QCOMPARE(f.form->edits, 1);
    QVERIFY(f.ui.verifyDone());
}

void TestBaseList::deleteAsksFirst_data() {
    QTest::addColumn<QString>("nameField");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    // With a name field, the question quotes that field of the current record, oid 1 here; without
    // one, it asks a plain question.
    QTest::newRow("named, yes") << u"onm"_s << true << u"确定删除【三国演义】吗？"_s;
    QTest::newRow("named, no") << u"onm"_s << false << u"确定删除【三国演义】吗？"_s;
    QTest::newRow("unnamed, yes") << QString() << true << u"确定删除吗？"_s;
}

void TestBaseList::deleteAsksFirst() {
    QFETCH(QString, nameField);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    Fixture f;
    f.form->btnDelete->MFld = nameField;
    f.show();
    const QString before = f.form->SqlText;
    // The filter is set after the first open, so it shows in the list only if the delete refreshes
    // it.
    f.set(u"edtOno=A"_s); // seen only if the list refreshes

    f.ui.expectConfirm(question, yes);
    f.form->btnDelete->click();
    QVERIFY(f.ui.verifyDone());
    QCOMPARE(f.data.exists(1), !yes);
    QCOMPARE(f.data.exists(2), true);
    if (yes) {
        // After refreshing with "A", row 1 is deleted and row 4 is disabled, leaving only oid 2.
        QCOMPARE(f.listedOids(), QList<int>({2}));
    } else {
        QCOMPARE(f.form->SqlText, before);
        QCOMPARE(f.listedOids(), QList<int>({1, 2, 3, 5}));
    }
}

void TestBaseList::disableAndEnable() {
    Fixture f;
    // With the button text set to "停用", the delete button sets status 2 instead of deleting.
    f.form->btnDelete->setText(u"停用"_s); // as the item catalogue starts it
    f.form->btnDelete->MFld = u"onm"_s;
    f.show();

    f.ui.expectConfirm(u"确定停用【三国演义】吗？"_s, true);
    f.form->btnDelete->click();
    QCOMPARE(f.data.statusOf(1), 2);
    QCOMPARE(f.listedOids(), QList<int>({2, 3, 5}));

    // Ticking the status box refreshes at once to the disabled rows and turns the button into
    // "启用".
    f.form->cbStatus->click();
    QCOMPARE(f.form->btnDelete->text(), u"启用"_s);
    QCOMPARE(f.listedOids(), QList<int>({1, 4}));
    QCOMPARE(f.currentOid(), 1);

    f.ui.expectConfirm(u"确定启用【三国演义】吗？"_s, true);
    f.form->btnDelete->click();
    QCOMPARE(f.data.statusOf(1), 1);
    QCOMPARE(f.listedOids(), QList<int>({4}));

    f.form->cbStatus->click();
    QCOMPARE(f.form->btnDelete->text(), u"停用"_s);
    QCOMPARE(f.listedOids(), QList<int>({1, 2, 3, 5}));
    QVERIFY(f.ui.verifyDone());
}

void TestBaseList::failingStatementLeavesFormUsable() {
    // Started with ShowSql, so the memo holds the last statement that succeeded.
    Fixture f(true);
    f.form->btnDelete->MFld = u"onm"_s;
    f.show();
    const QString shownSql = f.form->memSQL->text();

    // A filter naming no column: the error box, the form open, the list empty.
    f.form->edtOno->MFld = u"nosuch"_s;
    f.set(u"edtOno=x"_s);
    f.ui.expectError(u"nosuch"_s);
    f.form->btnRefresh->click();
    QVERIFY(f.ui.verifyDone());
    QVERIFY(f.form->isVisible());
    QVERIFY(!f.form->ADOQueryMain.active());
    QCOMPARE(f.form->grdMain->model()->rowCount(), 0);
    // The failed statement never reaches the memo; it keeps the last one that succeeded.
    QCOMPARE(f.form->memSQL->text(), shownSql);
    QVERIFY(f.form->btnEdit->isEnabled()); // as after the last successful open
    QVERIFY(f.form->btnDelete->isEnabled());

    // Delete on the closed query reports the data layer's error and changes nothing.
    f.ui.expectError(QString());
    f.form->btnDelete->click();
    QVERIFY(f.ui.verifyDone());
    QVERIFY(f.data.exists(1));

    // With the column restored and the filter cleared, the form recovers with no other step.
    f.form->edtOno->MFld = u"ono"_s;
    f.form->edtOno->clear();
    f.form->btnRefresh->click();
    QCOMPARE(f.listedOids(), QList<int>({1, 2, 3, 5}));
    QCOMPARE(f.form->memSQL->text(), f.form->SqlText);
    QVERIFY(f.ui.verifyDone());
}

void TestBaseList::enterRefreshesAndEscCloses() {
    Fixture f;
    f.show();
    f.form->edtOno->setText(u"A10"_s);
    // Return presses the default button, btnRefresh, from inside a filter box.
    QTest::keyClick(f.form->edtOno, Qt::Key_Return);
    QVERIFY(f.form->SqlText.contains(u"ono like '%A10%'"_s));
    QCOMPARE(f.listedOids(), QList<int>({1, 2}));

    // Escape presses the cancel button, btnClose, which closes the form with CancelResult.
    QTest::keyClick(f.form->edtOno, Qt::Key_Escape);
    QCOMPARE(f.form->result(), platform::CancelResult);
    QVERIFY(!f.form->isVisible());
    QVERIFY(f.ui.verifyDone());
}

void TestBaseList::groupBoxActsAtOnce() {
    Fixture f;
    f.show();
    platform::DataGrid* grid = f.form->grdMain;
    f.form->cbGroupByBox->click();
    QVERIFY(grid->groupByBoxVisible());
    grid->setGroupedFields({u"usr"_s});
    // The four enabled rows fall into three groups by borrower, the two rows without one forming a
    // single group.
    QCOMPARE(grid->model()->rowCount(), 3); // 张三, 李四 and no borrower

    f.form->cbGroupByBox->click();
    QVERIFY(!grid->groupByBoxVisible());
    QCOMPARE(grid->model()->rowCount(), 4);
    // Grouping and ungrouping change only the grid; the query was opened just once, when the form
    // was shown.
    QCOMPARE(f.form->opens, 1); // the rows were not read again
    QVERIFY(f.ui.verifyDone());
}

void TestBaseList::showSqlMemo_data() {
    QTest::addColumn<bool>("showSql");
    QTest::newRow("started with showsql") << true;
    QTest::newRow("started without") << false;
}

void TestBaseList::showSqlMemo() {
    QFETCH(bool, showSql);
    Fixture f(showSql);
    f.show();
    QCOMPARE(f.form->memSQL->isVisible(), showSql);
    // Without ShowSql the memo stays hidden and empty even after the query opens.
    QCOMPARE(f.form->memSQL->text(), showSql ? f.form->SqlText : QString());
    QVERIFY(f.ui.verifyDone());
}

QTEST_MAIN(TestBaseList)
#include "test_baselist.moc"
