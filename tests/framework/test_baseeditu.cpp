/*
 * Tests the generic edit form against a fresh encrypted database whose one table t has a column of
 * each kind the form binds. EditForm binds each control to the column named by its object name,
 * and each test sets RecordKey before showing the form: "0" starts a new row and any other value
 * loads that row. Each test scripts the user's actions, which ScriptedUi runs once the form is
 * modal, then checks the modal result and reads the row back through TestDataModule. Prompts the
 * form raises are queued on ScriptedUi after that step, and verifyDone confirms that every queued
 * expectation was met.
 */
#include "FrameworkFixture.h"
#include "framework/BaseEditU.h"
#include "framework/MLabel.h"
#include "framework/McxCheckBox.h"
#include "framework/McxComboBox.h"
#include "framework/McxDateEdit.h"
#include "framework/McxMemo.h"
#include "framework/McxTextEdit.h"
#include "framework/Mcxspinedit.h"
#include "framework/TextLimit.h"
#include "platform/data/DateConv.h"
#include "support/ScriptedUi.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace framework;

namespace {

// An edit form over table t with one control of each bound kind, named like the columns
// ("NOTE" in other letters than its column), labelled and laid out as a real form would be.
class EditForm : public TfrmBaseEdit {
public:
    // Name is created before NOTE, and requiredCheck's "two empty" row relies on that order: with
    // both empty, only name's message is expected.
    explicit EditForm(QWidget* owner) : TfrmBaseEdit(owner) {
        resize(520, 330);
        auto* panel = add<TMPanel>(u"pnlMain"_s, clientArea());
        panel->setBorder(false);
        clientLayout()->addWidget(panel);
        // The grid must exist before the first field call, because field takes its parent panel
        // and its next free row from it.
        grid_ = new QGridLayout(panel);
        name = field<TMcxTextEdit>(u"name"_s, u"名称"_s);
        // Shadow makes name a required box, and its hint is the word the refusal names, as in
        // 名称不能为空！; requiredCheck's "no hint" row shows that without a hint the message is just
        // 不能为空！.
        name->setShadow(true);
        name->setHint(u"名称"_s);
        note = field<TMcxComboBox>(u"NOTE"_s, u"备注"_s);
        qty = field<TMcxspinedit>(u"qty"_s, u"数量"_s);
        due = field<TMcxDateEdit>(u"due"_s, u"到期日期"_s);
        // The check box gets no label; it is placed in the control column of a new row, so its own
        // text acts as its caption.
        flag = add<TMcxCheckBox>(u"flag"_s, panel);
        flag->setText(u"标记"_s);
        grid_->addWidget(flag, grid_->rowCount(), 1);
        memo = field<TMcxMemo>(u"memo"_s, u"说明"_s);
        keep = field<TMcxTextEdit>(u"keep"_s, u"保留"_s);
    }

    // Both names point at t, the only table the fixture creates, so the form loads from and saves
    // into it.
    void FormCreate() override {
        TfrmBaseEdit::FormCreate();
        TableName = u"t"_s;
        ViewName = u"t"_s;
    }

    // A bound control named like no column, registered after all others.
    TMcxTextEdit* addStray() { return add<TMcxTextEdit>(u"nosuch"_s, clientArea()); }

    // These are public so that each test can preset, drive and inspect the controls directly.
    TMcxTextEdit* name;
    TMcxComboBox* note;
    TMcxspinedit* qty;
    TMcxDateEdit* due;
    TMcxCheckBox* flag;
    TMcxMemo* memo;
    TMcxTextEdit* keep;

private:
    // Puts the caption label and the control on the grid's next free row, so each call adds a row
    // below the previous one. setFocusControl pairs the label with its control, and the column
    // string becomes the control's object name, which is what binds it.
    template <class T> T* field(const QString& column, const QString& caption) {
        QWidget* panel = grid_->parentWidget();
        const int row = grid_->rowCount();
        auto* label = new TMLabel(caption, panel);
        auto* control = add<T>(column, panel);
        label->setFocusControl(control);
        grid_->addWidget(label, row, 0);
        grid_->addWidget(control, row, 1);
        return control;
    }

    QGridLayout* grid_;
};

// Dates written by raw SQL are stored as day numbers. dayNumber(2024, 2, 29) is inserted, and the
// form then shows QDate(2024, 2, 29), which the program's query reads back as 2024-02-29.
QString dayNumber(int y, int m, int d) {
    return QString::number(platform::toDayNumber(QDate(y, m, d)));
}

} // namespace

// The generic edit form: load by key on show, the required check, the write by kind and Tag,
// the copy, the results seen by the caller, and errors that leave the form open.
class TestBaseEditU : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void menuAndWindow();
    void newRecordKeepsPresetValuesAndAppends();
    void loadsByKeyAndSavesTheChange();
    void nullColumnsLoadAsNullReadings();
    void requiredCheck_data();
    void requiredCheck();
    void writesEachKind_data();
    void writesEachKind();
    void unboundControlIsNeitherLoadedNorWritten();
    void keepIfEmptyText_data();
    void keepIfEmptyText();
    void formTaggedMinusOneSavesACopy();
    void rowDeletedMeanwhileIsInsertedAgain();
    void enterSavesEscCloses_data();
    void enterSavesEscCloses();
    void saveErrorLeavesTheFormOpenAndUsable();
    void loadErrorIsShownAndTheFormOpens();
    void readOnlyModeHidesSaveAndLocksLoadedControls();
    void textBoxesKeepToTheColumnWidth();

private:
    // Shows the form through the UI services with the step as the user's work.
    int run(EditForm& form, const std::function<void()>& step);
    // The same in two parts, for prompts the step brings up, expected after the form.
    void script(const std::function<void()>& step);
    // Blocks until the form closes and returns its modal result, for example SavedResult or
    // platform::CancelResult.
    int exec(EditForm& form) { return platform::ui().execModal(form); }
    void insertRow(const QString& columns, const QString& values);

    // Both are recreated for every test function and data row by init, so each run starts with an
    // empty table t.
    std::unique_ptr<fixture::TestDataModule> dm;
    std::unique_ptr<testsupport::ScriptedUi> ui;
};

void TestBaseEditU::init() {
    dm = std::make_unique<fixture::TestDataModule>();
    ui = std::make_unique<testsupport::ScriptedUi>();
    platform::setApplicationTitle(u"图书Quillet"_s);
}

// The UI services are released before the data module, in the reverse of the order init created
// them.
void TestBaseEditU::cleanup() {
    ui.reset();
    dm.reset();
}

// The dialog argument is ignored because every step captures the form it drives. The step must be
// queued before exec, because execModal blocks until the form closes.
void TestBaseEditU::script(const std::function<void()>& step) {
    ui->expectModal([step](QDialog&) { step(); });
}

int TestBaseEditU::run(EditForm& form, const std::function<void()>& step) {
    script(step);
    return exec(form);
}

// Values are pasted into the SQL as they are, so callers quote text themselves, as in 'Bob'.
void TestBaseEditU::insertRow(const QString& columns, const QString& values) {
    dm->exec(u"insert into t ("_s + columns + u") values ("_s + values + u")"_s);
}

void TestBaseEditU::menuAndWindow() {
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"0"_s;
    QCOMPARE(form->btnSave->text(), u"保存"_s);
    QCOMPARE(form->defaultButton(), form->btnSave);
    QCOMPARE(form->cancelButton(), form->btnClose);
    form->show();
    // Button positions only exist once the form is shown: Save sits 75 pixels to the right of
    // Close.
    QCOMPARE(form->btnSave->x(), form->btnClose->x() + 75);
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!form->ReadOnlyMode);
    // The combo-box query stays closed until it is needed, yet it can already be found by name as
    // a TADOQuery.
    QVERIFY(!form->ADOQueryComboBox.active());
    QCOMPARE(form->findComponent(u"ADOQueryComboBox"_s)->className(), u"TADOQuery"_s);
}

// With RecordKey "0", nothing is loaded over values the caller set before showing the form, and
// the save appends a new row holding the preset values together with the typed ones.
void TestBaseEditU::newRecordKeepsPresetValuesAndAppends() {
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"0"_s;
    form->name->setText(u"preset"_s); // as a caller presets values
    form->due->setDate(QDate(2024, 3, 1));
    const int result = run(*form, [&] {
        QCOMPARE(form->name->text(), u"preset"_s);
        form->note->setText(u"n1"_s);
        form->qty->setValue(3);
        form->flag->setChecked(true);
        form->memo->setText(u"line 1\nline 2"_s);
        form->keep->setText(u"k"_s);
        QTest::mouseClick(form->btnSave, Qt::LeftButton);
    });
    QCOMPARE(result, SavedResult);
    QCOMPARE(dm->count(), 1);
    // The table started empty, so max(oid) is the appended row.
    const qint64 oid = dm->value(u"select max(oid) from t"_s).toLongLong();
    QCOMPARE(dm->text(oid, u"name"_s), u"preset"_s);
    QCOMPARE(dm->text(oid, u"note"_s), u"n1"_s);
    QCOMPARE(dm->text(oid, u"qty"_s), u"3"_s);
    QCOMPARE(dm->text(oid, u"due"_s), u"2024-03-01"_s);
    // Booleans and dates come back as the program's query renders them: True, and 2024-03-01.
    QCOMPARE(dm->text(oid, u"flag"_s), u"True"_s);
    QCOMPARE(dm->text(oid, u"memo"_s), u"line 1\nline 2"_s);
    QCOMPARE(dm->text(oid, u"keep"_s), u"k"_s);
    QVERIFY(ui->verifyDone());
}

void TestBaseEditU::loadsByKeyAndSavesTheChange() {
    insertRow(u"oid, name, note, qty, due, flag, memo, keep"_s,
              u"7, 'Bob', 'n', 12, "_s + dayNumber(2024, 2, 29) + u", 1, 'm', 'kk'"_s);
    // Row 8 is there to show that a save touches only the row with the key.
    insertRow(u"oid, name"_s, u"8, 'Other'"_s);
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"7"_s;
    const int result = run(*form, [&] {
        QCOMPARE(form->name->text(), u"Bob"_s);
        QCOMPARE(form->note->text(), u"n"_s); // "NOTE" binds column note
        QCOMPARE(form->qty->value(), 12);
        QCOMPARE(form->due->date(), QDate(2024, 2, 29));
        QVERIFY(form->flag->isChecked());
        QCOMPARE(form->memo->text(), u"m"_s);
        QCOMPARE(form->keep->text(), u"kk"_s);
        form->name->setText(u"Robert"_s);
        form->btnSave->click();
    });
    QCOMPARE(result, SavedResult);
    QCOMPARE(dm->count(), 2);
    QCOMPARE(dm->text(7, u"name"_s), u"Robert"_s);
    QCOMPARE(dm->text(7, u"due"_s), u"2024-02-29"_s);
    QCOMPARE(dm->text(8, u"name"_s), u"Other"_s);
    QVERIFY(ui->verifyDone());
}

// Only oid and name are set, so every other column is null; loading replaces the presets with
// empty readings: no date, 0 in the spin box, and the box unchecked.
void TestBaseEditU::nullColumnsLoadAsNullReadings() {
    insertRow(u"oid, name"_s, u"1, 'Only'"_s);
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"1"_s;
    form->due->setDate(QDate(2020, 1, 1)); // replaced by the null of the row
    form->flag->setChecked(true);
    const int result = run(*form, [&] {
        QVERIFY(form->due->isEmpty());
        QCOMPARE(form->due->text(), QString());
        QCOMPARE(form->qty->text(), u"0"_s);
        QVERIFY(!form->flag->isChecked());
        QCOMPARE(form->note->text(), QString());
        QCOMPARE(form->memo->text(), QString());
        form->btnSave->click();
    });
    QCOMPARE(result, SavedResult);
    QCOMPARE(dm->text(1, u"due"_s), u"<null>"_s); // an empty date writes null
    QCOMPARE(dm->text(1, u"note"_s), QString());  // empty text is a text, not null
    QVERIFY(ui->verifyDone());
}

void TestBaseEditU::requiredCheck_data() {
    QTest::addColumn<QString>("message"); // empty: the save goes through
    QTest::addColumn<QString>("focus");
    QTest::newRow("two empty: only the first") << u"名称不能为空！"_s << u"name"_s;
    QTest::newRow("the second empty") << u"备注不能为空！"_s << u"NOTE"_s;
    QTest::newRow("no hint") << u"不能为空！"_s << u"name"_s;
    QTest::newRow("blanks are not empty") << QString() << QString();
    QTest::newRow("empty spin") << u"数量不能为空！"_s << u"qty"_s;
    QTest::newRow("empty date") << u"到期日期不能为空！"_s << u"due"_s;
    QTest::newRow("no date in a date box") << u"到期日期不是有效的日期！"_s << u"due"_s;
    QTest::newRow("an empty required box before it first") << u"名称不能为空！"_s << u"name"_s;
    QTest::newRow("check box never required") << QString() << QString();
    QTest::newRow("unbound never required") << QString() << QString();
}

// Name starts filled with x, so only the change each data row makes can cause a refusal. The hints
// on note, qty and due supply the names their messages use. The branch is chosen by the prefix of
// the current data tag.
void TestBaseEditU::requiredCheck() {
    QFETCH(QString, message);
    QFETCH(QString, focus);
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"0"_s;
    form->note->setHint(u"备注"_s);
    form->qty->setHint(u"数量"_s);
    form->due->setHint(u"到期日期"_s);
    form->name->setText(u"x"_s);
    if (row.startsWith(u"two empty"_s)) {
        form->name->clear();
        form->note->setShadow(true);
    } else if (row.startsWith(u"the second"_s)) {
        form->note->setShadow(true);
    } else if (row.startsWith(u"no hint"_s)) {
        form->name->clear();
        form->name->setHint(QString());
    } else if (row.startsWith(u"blanks"_s)) {
        form->name->setText(u"   "_s);
    } else if (row.startsWith(u"empty spin"_s)) {
        form->qty->setShadow(true);
    } else if (row.startsWith(u"empty date"_s)) {
        form->due->setShadow(true);
    } else if (row.startsWith(u"no date"_s)) {
        // A date box holding text that is no date is refused with 不是有效的日期！ rather than with the
        // empty message.
        form->due->editor()->setText(u"2024-2-30"_s);
    } else if (row.startsWith(u"an empty required"_s)) {
        form->name->clear();
        // Name is empty and due holds no date, yet only name's message is expected: the check
        // stops at the first failing box.
        form->due->editor()->setText(u"2024-13-1"_s);
    } else if (row.startsWith(u"check box"_s)) {
        form->flag->setShadow(true);
    } else if (row.startsWith(u"unbound"_s)) {
        form->name->clear();
        // A required box tagged UnboundTag is skipped by the check, so the save goes through with
        // name empty.
        form->name->setTag(UnboundTag);
    }
    script([&] {
        QTest::mouseClick(form->btnSave, Qt::LeftButton);
        // On a refusal the form stays open, and focus lands on the failing control or on its focus
        // proxy, such as a date box's editor.
        if (!focus.isEmpty()) {
            QVERIFY(form->isVisible());
            QWidget* control = qobject_cast<QWidget*>(form->findComponent(focus)->object());
            QWidget* focused = form->focusWidget();
            QVERIFY(focused == control || (focused && focused == control->focusProxy()));
        }
    });
    // The information box appears during the click, so it is queued after the form's own step.
    if (!message.isEmpty())
        ui->expectInformation(message);
    const int result = exec(*form);
    // After a refusal the step ends without another save, so the form closes with CancelResult and
    // no row is written.
    QCOMPARE(result, message.isEmpty() ? SavedResult : platform::CancelResult);
    QCOMPARE(dm->count(), message.isEmpty() ? 1 : 0);
    QVERIFY(ui->verifyDone());
}

void TestBaseEditU::writesEachKind_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::newRow("text longer than the column is cut") << u"name"_s << u"ABCDEFGHIJ"_s;
    QTest::newRow("empty spin writes 0") << u"qty"_s << u"0"_s;
    QTest::newRow("negative spin") << u"qty"_s << u"-4"_s;
    QTest::newRow("emptied date writes null") << u"due"_s << u"<null>"_s;
    QTest::newRow("typed date") << u"due"_s << u"2025-12-31"_s;
    QTest::newRow("check box cleared") << u"flag"_s << u"False"_s;
}

// The starting row is before, 5, 2024-01-01 and checked; each data row changes one control, saves,
// and checks one column. Typing ABCDEFGHIJKLMN into the VARCHAR(10) name ends as ABCDEFGHIJ in the
// file.
void TestBaseEditU::writesEachKind() {
    QFETCH(QString, column);
    QFETCH(QString, stored);
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    insertRow(u"oid, name, qty, due, flag"_s,
              u"1, 'before', 5, "_s + dayNumber(2024, 1, 1) + u", 1"_s);
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"1"_s;
    const int result = run(*form, [&] {
        if (row.startsWith(u"text"_s)) {
            form->name->setText(u"ABCDEFGHIJKLMN"_s);
        } else if (row.startsWith(u"empty spin"_s)) {
            form->qty->clear();
        } else if (row.startsWith(u"negative"_s)) {
            form->qty->setValue(-4);
        } else if (row.startsWith(u"emptied date"_s)) {
            form->due->editor()->selectAll();
            // The box is cleared with a Delete keystroke, as a user would do it, and the emptied
            // date then writes null.
            QTest::keyClick(form->due->editor(), Qt::Key_Delete);
        } else if (row.startsWith(u"typed date"_s)) {
            form->due->editor()->selectAll();
            QTest::keyClicks(form->due->editor(), u"2025-12-31"_s);
        } else if (row.startsWith(u"no date"_s)) {
            form->due->editor()->setText(u"2024-2-30"_s);
        } else if (row.startsWith(u"an empty required"_s)) {
            form->name->clear();
            form->due->editor()->setText(u"2024-13-1"_s);
        } else if (row.startsWith(u"check box"_s)) {
            form->flag->click();
        }
        form->btnSave->click();
    });
    QCOMPARE(result, SavedResult);
    QCOMPARE(dm->text(1, column), stored);
    QVERIFY(ui->verifyDone());
}

// A control tagged UnboundTag keeps its preset on load, and what is typed into it is not written:
// the memo column still holds stored.
void TestBaseEditU::unboundControlIsNeitherLoadedNorWritten() {
    insertRow(u"oid, name, memo"_s, u"1, 'a', 'stored'"_s);
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"1"_s;
    form->memo->setTag(UnboundTag);
    form->memo->setText(u"preset"_s);
    const int result = run(*form, [&] {
        QCOMPARE(form->memo->text(), u"preset"_s);
        QCOMPARE(form->name->text(), u"a"_s);
        form->memo->setText(u"typed"_s);
        form->btnSave->click();
    });
    QCOMPARE(result, SavedResult);
    QCOMPARE(dm->text(1, u"memo"_s), u"stored"_s);
    QVERIFY(ui->verifyDone());
}

void TestBaseEditU::keepIfEmptyText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("left empty keeps the column") << QString() << u"old"_s;
    QTest::newRow("with text writes it") << u"new"_s << u"new"_s;
    QTest::newRow("blanks are text") << u" "_s << u" "_s;
}

void TestBaseEditU::keepIfEmptyText() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    insertRow(u"oid, name, keep"_s, u"1, 'a', 'old'"_s);
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"1"_s;
    // KeepIfEmptyTag still loads the column, and an empty box leaves the column as it was; a
    // single blank counts as text and is written.
    form->keep->setTag(KeepIfEmptyTag);
    const int result = run(*form, [&] {
        QCOMPARE(form->keep->text(), u"old"_s); // loaded as usual
        form->keep->setText(typed);
        form->btnSave->click();
    });
    QCOMPARE(result, SavedResult);
    QCOMPARE(dm->text(1, u"keep"_s), stored);
    QVERIFY(ui->verifyDone());
}

void TestBaseEditU::formTaggedMinusOneSavesACopy() {
    insertRow(u"oid, name, qty"_s, u"1, 'orig', 2"_s);
    auto form = platform::createForm<EditForm>(nullptr);
    // A form tagged -1 loads row 1, but RecordKey reads "0" once the form is shown, so the save
    // inserts a new row carrying the loaded values, such as qty 2, and leaves row 1 as it was.
    form->setTag(-1);
    form->RecordKey = u"1"_s;
    const int result = run(*form, [&] {
        QCOMPARE(form->name->text(), u"orig"_s);
        QCOMPARE(form->RecordKey, u"0"_s);
        form->name->setText(u"copy"_s);
        form->btnSave->click();
    });
    QCOMPARE(result, SavedResult);
    QCOMPARE(dm->count(), 2);
    QCOMPARE(dm->text(1, u"name"_s), u"orig"_s);
    const qint64 copy = dm->value(u"select max(oid) from t"_s).toLongLong();
    QVERIFY(copy != 1);
    QCOMPARE(dm->text(copy, u"name"_s), u"copy"_s);
    QCOMPARE(dm->text(copy, u"qty"_s), u"2"_s);
    QVERIFY(ui->verifyDone());
}

void TestBaseEditU::rowDeletedMeanwhileIsInsertedAgain() {
    insertRow(u"oid, name"_s, u"1, 'gone'"_s);
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"1"_s;
    const int result = run(*form, [&] {
        // The row disappears after it was loaded; the save still ends with exactly one row, the
        // edited one.
        dm->exec(u"delete from t"_s);
        form->name->setText(u"again"_s);
        form->btnSave->click();
    });
    QCOMPARE(result, SavedResult);
    QCOMPARE(dm->count(), 1);
    QCOMPARE(dm->value(u"select name from t"_s).toString(), u"again"_s);
    QVERIFY(ui->verifyDone());
}

void TestBaseEditU::enterSavesEscCloses_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter presses Save") << int(Qt::Key_Return) << SavedResult;
    QTest::newRow("Esc closes without saving") << int(Qt::Key_Escape) << platform::CancelResult;
}

void TestBaseEditU::enterSavesEscCloses() {
    QFETCH(int, key);
    QFETCH(int, result);
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"0"_s;
    const int got = run(*form, [&] {
        form->name->setFocus();
        QTest::keyClicks(form->name, u"typed"_s);
        // Enter in a text box presses the default Save button, and Esc presses Close; the form
        // hides in both cases.
        QTest::keyClick(form->name, Qt::Key(key));
        QVERIFY(!form->isVisible());
    });
    QCOMPARE(got, result);
    QCOMPARE(dm->count(), result == SavedResult ? 1 : 0);
    QVERIFY(ui->verifyDone());
}

void TestBaseEditU::saveErrorLeavesTheFormOpenAndUsable() {
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"0"_s;
    // No column is named nosuch, so binding this control makes the save raise an error naming it.
    TMcxTextEdit* stray = form->addStray();
    script([&] {
        form->name->setText(u"n"_s);
        QTest::mouseClick(form->btnSave, Qt::LeftButton);
        QVERIFY(form->isVisible());
        QCOMPARE(dm->count(), 0);
        // The user goes on: with the stray control out of the binding the save works.
        stray->setTag(UnboundTag);
        QTest::mouseClick(form->btnSave, Qt::LeftButton);
    });
    // The error comes up during the step's first click, so it is queued after the step.
    ui->expectError(u"nosuch"_s);
    QCOMPARE(exec(*form), SavedResult);
    QCOMPARE(dm->count(), 1);
    QVERIFY(ui->verifyDone());
}

void TestBaseEditU::loadErrorIsShownAndTheFormOpens() {
    insertRow(u"oid, name"_s, u"1, 'loaded'"_s);
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"1"_s;
    form->addStray();
    script([&] {
        QVERIFY(form->isVisible());
        // Controls registered before the stray one are loaded before the error; the form opens
        // anyway, and because the step never saves, it closes with CancelResult.
        QCOMPARE(form->name->text(), u"loaded"_s); // loaded before the stray one failed
    });
    ui->expectError(u"nosuch"_s);
    QCOMPARE(exec(*form), platform::CancelResult);
    QVERIFY(ui->verifyDone());
}

void TestBaseEditU::readOnlyModeHidesSaveAndLocksLoadedControls() {
    insertRow(u"oid, name, note, qty"_s, u"1, 'a', 'b1', 1"_s);
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"1"_s;
    // In read-only mode Save is hidden and the loaded controls are locked, so Enter in a box saves
    // nothing.
    form->ReadOnlyMode = true;
    form->note->setFixedList(true);
    form->note->addItems({u"a1"_s, u"b1"_s, u"c1"_s});
    run(*form, [&] {
        // A fixed list: neither a letter nor an arrow key chooses another item.
        QCOMPARE(form->note->text(), u"b1"_s);
        QVERIFY(form->note->isReadOnly());
        form->note->setFocus();
        QTest::keyClick(form->note, Qt::Key_C);
        QTest::keyClick(form->note, Qt::Key_A);
        QTest::keyClick(form->note, Qt::Key_Down);
        QCOMPARE(form->note->text(), u"b1"_s);
        QVERIFY(!form->btnSave->isVisible());
        QVERIFY(form->name->isReadOnly());
        // Locked text boxes are painted with the button-face background.
        QVERIFY(form->name->buttonFaceBackground());
        QVERIFY(form->qty->isReadOnly());
        QVERIFY(form->due->isReadOnly());
        QTest::keyClick(form->name, Qt::Key_Return); // no save behind a hidden button
        QVERIFY(form->isVisible());
    });
    QCOMPARE(dm->text(1, u"name"_s), u"a"_s);
    QCOMPARE(dm->text(1, u"note"_s), u"b1"_s);
    QVERIFY(ui->verifyDone());
}

// name is VARCHAR(10), NOTE VARCHAR(255), memo long text: a box takes no more than its column
// holds as the user types or pastes, so the save stores what the box shows.
void TestBaseEditU::textBoxesKeepToTheColumnWidth() {
    // Column widths are counted in UTF-16 units, so this emoji takes two of name's ten.
    const QString emoji = u"\U0001F600"_s; // two UTF-16 units
    auto form = platform::createForm<EditForm>(nullptr);
    form->RecordKey = u"0"_s;
    const int result = run(*form, [&] {
        QCOMPARE(framework::textLengthLimit(form->name), 10);
        QCOMPARE(framework::textLengthLimit(form->note->lineEdit()), 255);
        QCOMPARE(framework::textLengthLimit(form->keep), 255);
        // Typed: the eleventh key does nothing.
        form->name->setFocus();
        QTest::keyClicks(form->name, u"abcdefghijkl"_s);
        QCOMPARE(form->name->text(), u"abcdefghij"_s);
        // An emoji that would take the tenth unit and one more is not taken in half.
        form->name->clear();
        QTest::keyClicks(form->name, u"123456789"_s);
        // Nine units plus the emoji's two would make eleven, so the emoji is refused whole rather
        // than split.
        form->name->insert(emoji);
        QCOMPARE(form->name->text(), u"123456789"_s);
        // Pasted: what fits at the cursor, whole characters only, the rest of the text kept.
        form->name->setText(u"ab"_s);
        form->name->setCursorPosition(1);
        // Ab with the cursor after a leaves room for 8 units: 1234567 takes 7, the emoji would
        // need 2 more, so it is dropped along with xyz, while the b after the cursor stays, giving
        // 9 units.
        form->name->insert(u"1234567"_s + emoji + u"xyz"_s);
        QCOMPARE(form->name->text(), u"a1234567b"_s);
        form->name->setText(u"汉字"_s);
        form->name->end(false);
        // 汉字 is 2 units, 123456 is 6 and the emoji 2, exactly 10, so everything fits.
        form->name->insert(u"123456"_s + emoji);
        QCOMPARE(form->name->text(), u"汉字123456"_s + emoji);
        QCOMPARE(form->name->text().size(), 10);
        // The 255 of a note: 260 typed, 255 kept.
        form->note->lineEdit()->setFocus();
        // An insert of 260 characters is cut to the 255 the NOTE column holds.
        form->note->lineEdit()->insert(QString(260, u'x'));
        QCOMPARE(form->note->text().size(), 255);
        QTest::mouseClick(form->btnSave, Qt::LeftButton);
    });
    QCOMPARE(result, SavedResult);
    const qint64 oid = dm->value(u"select max(oid) from t"_s).toLongLong();
    // The file holds exactly what the boxes showed.
    QCOMPARE(dm->text(oid, u"name"_s), u"汉字123456"_s + emoji);
    QCOMPARE(dm->text(oid, u"note"_s), QString(255, u'x'));
    QVERIFY(ui->verifyDone());

    // A text already longer, written by another program, is shown whole and not cut.
    insertRow(u"oid, name"_s, u"7, 'abcdefghijklmno'"_s);
    auto again = platform::createForm<EditForm>(nullptr);
    again->RecordKey = u"7"_s;
    run(*again, [&] {
        QCOMPARE(again->name->text(), u"abcdefghijklmno"_s);
        // For a loaded text already longer than the column, the limit reads 0 instead of 10, so
        // the text is shown whole.
        QCOMPARE(framework::textLengthLimit(again->name), 0);
        // The form is closed without saving, so the over-long row is left as it was.
        again->btnClose->click();
    });
    QVERIFY(ui->verifyDone());
}

QTEST_MAIN(TestBaseEditU)
#include "test_baseeditu.moc"
