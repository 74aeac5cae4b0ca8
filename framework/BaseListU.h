#pragma once

#include "BaseToolU.h"
#include "McxCheckBox.h"
#include "McxComboBox.h"
#include "McxMemo.h"
#include "WhereBuilder.h"
#include "platform/gui/DataGrid.h"

#include <QString>
#include <utility>
#include <vector>

namespace framework {

// The generic browse form: a grid of rows from ViewName, a panel of filter controls above it
// and buttons to add, change, delete (or disable and enable) and refresh. Every refresh builds
// its select from the filter controls found in the registry, caps it with the row limit and
// comes back to the row that was current.
//
// A concrete list sets TableName, ViewName and OrderText in its FormCreate after calling this
// one's, puts its filter controls (Tag FilterTag) on pnlFilter, gives grdMain its columns and
// binds btnNewClick / btnEditClick, or hides those buttons.
class TfrmBaseList : public TfrmBaseTool {
    Q_OBJECT
public:
    explicit TfrmBaseList(QWidget* owner = nullptr);

    TMcxButton* btnNew;     // "新增"
    TMcxButton* btnEdit;    // "修改"
    TMcxButton* btnDelete;  // "删除", or "停用" / "启用"; MFld names the row in the question
    TMcxButton* btnRefresh; // "刷新", the default button: Enter in a filter box presses it
    TMPanel* pnlTop;        // right end of the menu panel, holds cbTop
    TMcxComboBox* cbTop;    // the row limit
    TMcxCheckBox* cbGroupByBox;  // "分组": shows the grid's grouping band
    TMcxCheckBox* cbStatus;      // "停用": ticked lists the disabled rows only
    TMPanel* pnlFilter;          // 64 pixels below the menu panel; the concrete form's filters
    platform::DataGrid* grdMain; // over ADOQueryMain
    TMcxMemo* memSQL;            // the last statement, shown when started with showsql

    // Put in front of the filter conditions of every refresh; pieces beginning with " and ".
    QString FixedWhere;

    void FormCreate() override; // empties FixedWhere
    void FormShow() override;   // presses btnRefresh: the first refresh

    virtual void btnNewClick() {}
    virtual void btnEditClick() {}
    virtual void btnDeleteClick();
    // The refresh. A date filter whose text is no date stops it first, with a message naming
    // the box and the list as it was. An error stops it where it happens and reaches the
    // caller: the query stays closed, the grid empty, memSQL and the buttons as they were.
    virtual void btnRefreshClick();
    virtual void BuildWhere();            // sets WhereText
    virtual void ADOQueryMainAfterOpen(); // edit and delete only when there are rows
    virtual void grdMainDblClick();       // presses btnEdit when it can be pressed
    virtual void cbStatusClick();
    virtual void cbGroupByBoxClick();

    // A button that acts on the current row: it is off while a group row of the grouped grid
    // is current. 修改 and the delete button are registered by this form.
    void addRowAction(TMcxButton* button);

    // The filter controls as BuildWhere reads them, in registry order.
    std::vector<FilterDescriptor> filters() const;
    StatusFilter statusFilter() const;

private:
    // Takes what was typed into each date filter; false after telling the user about the
    // first whose text is no date and moving the focus to it.
    bool takeTypedFilterDates();
    void buildMenu();
    void gridAfterFilters();
    void focusFirstFilter();
    void holdRowActionsOnGroupRow();

    std::vector<TMcxButton*> rowActions_;
    // Each row action's state from before a group row became current; empty on a data row.
    std::vector<std::pair<TMcxButton*, bool>> heldRowActions_;
};

} // namespace framework
