// The people list: its layout, the name and pinyin filters, adding and changing people through
// the editor with the refresh on a save only, delete with its question, and the lending
// records of the current person before and after a rename, O'Brien included.

#include "PeopleFixture.h"
#include "lending/UsrBookU.h"
#include "lending/UsrEditU.h"
#include "lending/UsrU.h"
#include "support/ScriptedUi.h"

#include <QTreeView>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace peoplefixture;

namespace {

// Five people; in name order 小张, 张三, 张三丰, 李四, 王五. Items 17 and 18 are out to 张三.
void addPeople(PeopleData& data) {
    // The arguments are oid, name and pinyin. Ordering by name lists oids 5, 1, 3, 2, 4. The
    // pinyin "zs" matches both 1 (zs) and 3 (zsf).
    data.addPerson(1, u"张三"_s, u"zs"_s);
    data.addPerson(2, u"李四"_s, u"ls"_s);
    data.addPerson(3, u"张三丰"_s, u"zsf"_s);
    data.addPerson(4, u"王五"_s, u"ww"_s);
    data.addPerson(5, u"小张"_s, u"xz"_s);
    // These are the shared lendings that the records tests read: oids 6, 5 and 1 for 张三, and 7 for
    // O'Brien.
    addLendings(data);
}

// Members are built in the order they are declared and destroyed in reverse. The form therefore
// goes first, while ui and the data still exist.
struct Fixture {
    PeopleData data;
    testsupport::ScriptedUi ui;
    std::unique_ptr<TfrmUsr> form;

    // Passing false leaves base_usr empty for the empty-list case. The form is only created here,
    // and each case calls showForm itself to run the first query.
    explicit Fixture(bool withPeople = true) {
        if (withPeople)
            addPeople(data);
        form = platform::createForm<TfrmUsr>(nullptr);
        form->setWindowTitle(u"人员"_s); // as the main window's button names it
    }
    // Both helpers query the database directly through data, not through the form, so they show
    // what was stored.
    QString text(const QString& sql) const { return data.value(sql).toString(); }
    int people() const { return data.value(u"select count(*) from base_usr"_s).toInt(); }
    // locate moves the form's query cursor. If it fails, QVERIFY returns from this helper only,
    // and the calling case carries on with the failure recorded.
    void select(int oid) { QVERIFY(form->ADOQueryMain.locate(u"oid"_s, oid)); }
    // An empty text clears that filter. The click makes the form build and run a new statement.
    void filter(const QString& usr, const QString& py) {
        form->McxTextEdit2->setText(usr);
        form->McxTextEdit4->setText(py);
        form->btnRefresh->click();
    }
    // 新增, the name and pinyin typed, 保存.
    void add(const QString& usr, const QString& py) {
        // The handler is registered before the click and runs while the editor is open. usr and py
        // are captured by value. RecordKey "0" marks a new record, where 修改 would pass the row's
        // oid.
        ui.expectModalOf<TfrmUsrEdit>([usr, py, this](TfrmUsrEdit& editor) {
            QCOMPARE(editor.windowTitle(), u"人员 - 新增"_s);
            QCOMPARE(editor.RecordKey, u"0"_s);
            QCOMPARE(editor.parentWidget(), form.get());
            editor.usr->setText(usr);
            editor.py->setText(py);
            editor.btnSave->click();
        });
        form->btnNew->click();
    }
    // 借还记录 on the current row: the caption, the name preset, the rows listed.
    void expectRecords(const QString& usr, const QList<int>& oids) {
        // This only scripts the dialog. The caller must click btnLio afterwards and then check
        // verifyDone.
        ui.expectModalOf<TfrmUsrBook>([usr, oids, this](TfrmUsrBook& records) {
            QCOMPARE(records.windowTitle(), usr + u" - 借还记录"_s);
            QCOMPARE(records.parentWidget(), form.get());
            QCOMPARE(records.edtUsr->text(), usr);
            QCOMPARE(listedOids(records), oids);
        });
    }
};

} // namespace

class TestUsr : public QObject {
    Q_OBJECT
private slots:
    void layoutAsDesigned();
    void filters_data();
    void filters();
    void emptyListEnablesOnlyNew();
    void groupRowActsOnNothing();
    void addDuplicateName();
    void addWithEmptyPinyin();
    void editorRefreshesOnSaveOnly_data();
    void editorRefreshesOnSaveOnly();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void recordsFollowTheCurrentName();
    void quoteInNameThroughTheWholeRound();
};

void TestUsr::layoutAsDesigned() {
    Fixture f;
    showForm(*f.form);
    TfrmUsr& form = *f.form;
    QCOMPARE(form.TableName, u"base_usr"_s);
    QCOMPARE(form.ViewName, u"base_usr"_s);
    QCOMPARE(form.OrderText, u" order by usr"_s);
    // With an empty FixedWhere, the statement carries only the filter conditions after "where
    // 1=1".
    QVERIFY(form.FixedWhere.isEmpty());

    // Menu buttons from the left.
    const QList<framework::TMcxButton*> buttons = {form.btnClose,  form.btnNew,     form.btnEdit,
                                                   form.btnDelete, form.btnRefresh, form.btnLio};
    QStringList captions;
    // Every button must be visible and sit strictly to the right of the one before it, which
    // checks the order from the left.
    for (int i = 0; i < buttons.size(); ++i) {
        captions.append(buttons[i]->text());
        QVERIFY(buttons[i]->isVisible());
        if (i > 0)
            QVERIFY(buttons[i]->x() > buttons[i - 1]->x());
    }
    QCOMPARE(captions,
             QStringList({u"关闭"_s, u"新增"_s, u"修改"_s, u"删除"_s, u"刷新"_s, u"借还记录"_s}));
    // The delete question names the row by this field, as in deleteAsksFirst's "确定删除【张三】吗？".
    QCOMPARE(form.btnDelete->MFld, u"usr"_s);
    QVERIFY(form.cbStatus->isHidden());
    QVERIFY(form.cbGroupByBox->isVisible());
    QVERIFY(form.cbTop->isVisible());

    QCOMPARE(form.McxTextEdit2->accessibleName(), u"姓名"_s);
    QCOMPARE(form.McxTextEdit4->accessibleName(), u"拼音"_s);
    QCOMPARE(form.lblUsr->buddy(), form.McxTextEdit2);
    QVERIFY(form.McxTextEdit2->x() < form.McxTextEdit4->x());
    QVERIFY(form.lblUsr->y() < form.McxTextEdit2->y()); // the label above its box
    // The loop walks the focus chain past widgets that do not take Tab focus, such as labels, and
    // stops at the next widget that does.
    QWidget* next = form.McxTextEdit2->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    QCOMPARE(next, form.McxTextEdit4); // Tab goes from the name to the pinyin
    QStringList filters;
    // Both filters use like, which wraps the text in '%…%', as the filters cases show.
    for (const framework::FilterDescriptor& fd : form.filters())
        filters.append(fd.field + (fd.equal ? u" ="_s : u" like"_s));
    QCOMPARE(filters, QStringList({u"usr like"_s, u"py like"_s}));
    QCOMPARE(gridColumns(form), QStringList({u"usr 姓名 200"_s, u"py 拼音 200"_s}));
    QVERIFY(f.ui.verifyDone());
}

void TestUsr::filters_data() {
    QTest::addColumn<QString>("usr");
    QTest::addColumn<QString>("py");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QList<int>>("oids");
    // Empty texts add no condition, so everyone is listed in name order.
    QTest::newRow("none: everyone by name")
        << QString() << QString() << QString() << QList<int>{5, 1, 3, 2, 4};
    // 张 matches 小张, 张三 and 张三丰, listed by name as 5, 1, 3.
    QTest::newRow("name 张") << u"张"_s << QString() << u" and usr like '%张%'"_s
                             << QList<int>{5, 1, 3};
    QTest::newRow("pinyin zs") << QString() << u"zs"_s << u" and py like '%zs%'"_s
                               << QList<int>{1, 3};
    // Both conditions must hold. Only 小张 (xz) contains both 张 and x.
    QTest::newRow("both") << u"张"_s << u"x"_s << u" and usr like '%张%' and py like '%x%'"_s
                          << QList<int>{5};
}

void TestUsr::filters() {
    QFETCH(QString, usr);
    QFETCH(QString, py);
    QFETCH(QString, where);
    QFETCH(QList<int>, oids);
    Fixture f;
    f.form->McxTextEdit2->setText(usr);
    f.form->McxTextEdit4->setText(py);
    // The texts are set before the form is shown, so the first statement already carries them.
    showForm(*f.form);
    QCOMPARE(f.form->SqlText,
             u"select top 50 * from base_usr where 1=1"_s + where + u" order by usr"_s);
    QCOMPARE(listedOids(*f.form), oids);
    QVERIFY(f.ui.verifyDone());
}

// With no rows, every action except 新增 is disabled. Saving the new person refreshes the list, and
// the one row it now shows enables 修改 and 借还记录.
void TestUsr::emptyListEnablesOnlyNew() {
    Fixture f(false);
    showForm(*f.form);
    QVERIFY(listedOids(*f.form).isEmpty());
    QVERIFY(f.form->btnNew->isEnabled());
    QVERIFY(!f.form->btnEdit->isEnabled());
    QVERIFY(!f.form->btnDelete->isEnabled());
    QVERIFY(!f.form->btnLio->isEnabled());

    f.add(u"赵六"_s, u"zl"_s);
    QCOMPARE(listedOids(*f.form).size(), 1);
    QVERIFY(f.form->btnEdit->isEnabled());
    QVERIFY(f.form->btnLio->isEnabled());
    QVERIFY(f.ui.verifyDone());
}

void TestUsr::groupRowActsOnNothing() {
    Fixture f;
    showForm(*f.form);
    // Grouped by pinyin, each person a group of one; a group row current: no row is picked.
    f.form->cbGroupByBox->click();
    f.form->grdMain->setGroupedFields({u"py"_s});
    QTreeView* view = f.form->grdMain->view();
    const QModelIndex firstRow = view->currentIndex();
    QVERIFY(firstRow.parent().isValid());
    view->setCurrentIndex(firstRow.parent());
    QVERIFY(f.form->grdMain->onGroupRow());
    // On a group row no person is current, so every action that needs a row is off. 新增 stays on.
    for (auto* b : {f.form->btnEdit, f.form->btnDelete, f.form->btnLio})
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
    QVERIFY(f.form->btnNew->isEnabled());
    // Moving back to the data row turns those actions on again.
    view->setCurrentIndex(firstRow);
    for (auto* b : {f.form->btnEdit, f.form->btnDelete, f.form->btnLio})
        QVERIFY2(b->isEnabled(), qPrintable(b->text()));
    QVERIFY(f.ui.verifyDone());
}

// A second 李四 is accepted. There are six people, both rows match the name, and their pinyins come
// back in oid order, the new one last.
void TestUsr::addDuplicateName() {
    Fixture f;
    showForm(*f.form);
    f.add(u"李四"_s, u"ls2"_s);
    QCOMPARE(f.people(), 6);
    f.filter(u"李四"_s, QString());
    QCOMPARE(listedOids(*f.form).size(), 2);
    QCOMPARE(f.text(u"select group_concat(py, ',') from (select py from base_usr"
                    " where usr = '李四' order by oid)"_s),
             u"ls,ls2"_s);
    QVERIFY(f.ui.verifyDone());
}

void TestUsr::addWithEmptyPinyin() {
    Fixture f;
    showForm(*f.form);
    // An empty pinyin is stored as an empty text, not as null. The new oid is higher than every
    // existing one.
    f.add(u"赵六"_s, QString());
    const int oid = f.data.value(u"select oid from base_usr where usr = '赵六'"_s).toInt();
    QVERIFY(oid > 5);
    // Stored as an empty text, not as null.
    QCOMPARE(f.text(u"select typeof(py) || ':' || py from base_usr where oid = %1"_s.arg(oid)),
             u"text:"_s);

    f.filter(u"赵"_s, QString());
    QCOMPARE(listedOids(*f.form), QList<int>({oid}));
    // like '%z%' matches xz, zs and zsf. 赵六's empty pinyin does not match, so the result is 5, 1,
    // 3.
    f.filter(QString(), u"z"_s);
    QCOMPARE(listedOids(*f.form), QList<int>({5, 1, 3}));
    QVERIFY(f.ui.verifyDone());
}

void TestUsr::editorRefreshesOnSaveOnly_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("saved without changes") << true;
    QTest::newRow("closed") << false;
}

// The person added while the editor is open only shows up if the list is read again, which happens
// after a save. Either way, row 4 stays current and unchanged, and the count is 6 because
// addPerson has already inserted the row.
void TestUsr::editorRefreshesOnSaveOnly() {
    QFETCH(bool, save);
    Fixture f;
    showForm(*f.form);
    f.select(4);
    f.ui.expectModalOf<TfrmUsrEdit>([&f, save](TfrmUsrEdit& editor) {
        QCOMPARE(editor.windowTitle(), u"人员 - 修改"_s);
        QCOMPARE(editor.RecordKey, u"4"_s);
        QCOMPARE(editor.usr->text(), u"王五"_s);
        QCOMPARE(editor.py->text(), u"ww"_s);
        // Someone else's new row shows only if the list reads again.
        f.data.addPerson(9, u"阿九"_s, u"aj"_s);
        (save ? editor.btnSave : editor.btnClose)->click();
    });
    f.form->btnEdit->click();

    QCOMPARE(listedOids(*f.form).contains(9), save);
    QCOMPARE(currentOid(*f.form), 4);
    QCOMPARE(f.text(u"select usr || '/' || py from base_usr where oid = 4"_s), u"王五/ww"_s);
    QCOMPARE(f.people(), 6);
    QVERIFY(f.ui.verifyDone());
}

void TestUsr::deleteAsksFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("是") << true;
    QTest::newRow("否") << false;
}

// The question is scripted with its answer. 是 deletes the person and leaves 4. 否 deletes nothing
// and keeps the row current.
void TestUsr::deleteAsksFirst() {
    QFETCH(bool, yes);
    Fixture f;
    showForm(*f.form);
    f.select(1);
    f.ui.expectConfirm(u"确定删除【张三】吗？"_s, yes);
    f.form->btnDelete->click();

    QCOMPARE(f.people(), yes ? 4 : 5);
    QCOMPARE(listedOids(*f.form).contains(1), !yes);
    if (!yes)
        QCOMPARE(currentOid(*f.form), 1);
    // Nothing looks at what the person has out: the items stay lent to the name.
    QCOMPARE(f.text(u"select group_concat(usr) from base_book where oid in (17, 18)"_s),
             u"张三,张三"_s);
    QCOMPARE(f.data.value(u"select count(*) from bill_lend where usr = '张三' and backdt is null"_s)
                 .toInt(),
             2);
    QVERIFY(f.ui.verifyDone());
}

// The records use an exact match on the name, so 张三's list leaves out 张三丰's lendings.
void TestUsr::recordsFollowTheCurrentName() {
    Fixture f;
    showForm(*f.form);
    f.select(1);
    f.expectRecords(u"张三"_s, {6, 5, 1}); // not 张三丰's
    f.form->btnLio->click();
    QVERIFY(f.ui.verifyDone());

    // Only the name is changed, and the pinyin is left as it was.
    f.ui.expectModalOf<TfrmUsrEdit>([](TfrmUsrEdit& editor) {
        editor.usr->setText(u"张三三"_s);
        editor.btnSave->click();
    });
    f.form->btnEdit->click();
    // The save keeps the renamed person current, and the current row reads the new name.
    QCOMPARE(currentOid(*f.form), 1);
    QCOMPARE(f.form->ADOQueryMain.fieldByName(u"usr"_s).asString(), u"张三三"_s);

    // The lendings stay under the old name.
    f.expectRecords(u"张三三"_s, {});
    f.form->btnLio->click();
    QCOMPARE(f.data.value(u"select count(*) from bill_lend where usr = '张三'"_s).toInt(), 3);
    QVERIFY(f.ui.verifyDone());
}

// The quote is stored as typed and doubled inside the SQL literal of the filter. The records for
// O'Brien list lending 7.
void TestUsr::quoteInNameThroughTheWholeRound() {
    Fixture f;
    showForm(*f.form);
    f.add(u"O'Brien"_s, u"ob"_s);
    QCOMPARE(f.text(u"select usr from base_usr where py = 'ob'"_s), u"O'Brien"_s);

    f.filter(u"O'B"_s, QString());
    QCOMPARE(f.form->SqlText,
             u"select top 50 * from base_usr where 1=1 and usr like '%O''B%' order by usr"_s);
    QCOMPARE(listedOids(*f.form).size(), 1);
    QCOMPARE(f.form->ADOQueryMain.fieldByName(u"usr"_s).asString(), u"O'Brien"_s);

    f.expectRecords(u"O'Brien"_s, {7});
    f.form->btnLio->click();
    QVERIFY(f.ui.verifyDone());
}

// QTEST_MAIN supplies main(). The moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(TestUsr)
#include "test_usr.moc"
