/*
 * Lists the people of base_usr in name order, with filters on name and pinyin. New and edit open
 * TfrmUsrEdit modally with key "0" or the current row's oid, and the list refreshes only when the
 * editor ends with SavedResult. The records button opens TfrmUsrBook for the current row's name.
 */
#include "UsrU.h"

#include "UsrBookU.h"
#include "UsrEditU.h"
#include "platform/gui/Ui.h"

#include <QGridLayout>

using namespace Qt::StringLiterals;
using framework::TMcxTextEdit;
using framework::TMLabel;

namespace {
constexpr int FilterWidth = 160;
}

TfrmUsr::TfrmUsr(QWidget* owner) : TfrmBaseList(owner) {
    btnLio = addMenuButton(u"btnLio"_s, u"借还记录"_s);
    btnLio->setOnClick([this] { btnLioClick(); });
    addRowAction(btnLio);
    btnDelete->MFld = u"usr"_s;
    cbStatus->hide(); // people have no status: deleted, never disabled

    auto* grid = new QGridLayout(pnlFilter);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(2);
    int column = 0;
    // Each call puts the label in row 0 and the box in row 1 of the next column; column is
    // captured by reference, so after the two calls it is 2 and that column stretches.
    const auto filter = [this, grid, &column](const QString& name, const QString& field,
                                              const QString& caption, TMLabel*& label) {
        label = add<TMLabel>(u"lbl"_s + name, pnlFilter);
        label->setText(caption);
        auto* box = add<TMcxTextEdit>(name, pnlFilter);
        box->setTag(framework::FilterTag);
        box->MFld = field;
        box->setFixedWidth(FilterWidth);
        label->setFocusControl(box);
        grid->addWidget(label, 0, column);
        grid->addWidget(box, 1, column++);
        return box;
    };
    McxTextEdit2 = filter(u"McxTextEdit2"_s, u"usr"_s, u"姓名"_s, lblUsr);
    McxTextEdit4 = filter(u"McxTextEdit4"_s, u"py"_s, u"拼音"_s, lblPy);
    grid->setColumnStretch(column, 1);
    setTabOrder(McxTextEdit2, McxTextEdit4);

    grdMain->addColumn(u"usr"_s, u"姓名"_s, 200);
    grdMain->addColumn(u"py"_s, u"拼音"_s, 200);
}

void TfrmUsr::FormCreate() {
    TfrmBaseList::FormCreate();
    TableName = u"base_usr"_s;
    ViewName = u"base_usr"_s;
    OrderText = u" order by usr"_s;
}

void TfrmUsr::btnNewClick() {
    // A RecordKey of "0" asks the editor for a new record rather than an existing one.
    openEditor(btnNew, u"0"_s);
}

void TfrmUsr::btnEditClick() {
    openEditor(btnEdit, ADOQueryMain.fieldByName(u"oid"_s).asString());
}

void TfrmUsr::openEditor(const framework::TMcxButton* pressed, const QString& key) {
    auto editor = platform::createForm<TfrmUsrEdit>(this);
    // The editor's caption joins this list's title with the pressed button's text.
    editor->setWindowTitle(windowTitle() + u" - "_s + pressed->text());
    editor->RecordKey = key;
    if (platform::ui().execModal(*editor) == framework::SavedResult)
        btnRefresh->Click();
}

void TfrmUsr::ADOQueryMainAfterOpen() {
    TfrmBaseList::ADOQueryMainAfterOpen();
    // The records button is off when the query has no row to read usr from.
    btnLio->setEnabled(ADOQueryMain.recordCount() > 0);
}

void TfrmUsr::btnLioClick() {
    const QString usr = ADOQueryMain.fieldByName(u"usr"_s).asString();
    auto records = platform::createForm<TfrmUsrBook>(this);
    records->setWindowTitle(usr + u" - "_s + btnLio->text());
    // The name goes into the hidden filter box before the modal run, so the records form is
    // narrowed to that person.
    records->edtUsr->setText(usr);
    platform::ui().execModal(*records);
}
