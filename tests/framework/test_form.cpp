/*
 * Tests platform::Form through a base form and a derived form that register their controls in
 * their constructors and count how often their handlers run. The registry test checks that
 * controls appear in the order they were made, base form first, and that lookup ignores case.
 * createForm must run the most-derived FormCreate. FormShow must run only once, and its error is
 * reported through ScriptedUi. Other tests check that a modal result ends execModal, that Enter
 * presses the default button and Esc the cancel button, and where those keys are not taken.
 */
#include "framework/McxButton.h"
#include "framework/McxComboBox.h"
#include "framework/McxDateEdit.h"
#include "framework/McxMemo.h"
#include "framework/McxTextEdit.h"
#include "framework/Mcxspinedit.h"
#include "platform/gui/Form.h"
#include "support/ScriptedUi.h"

#include <QAbstractItemView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <stdexcept>

using namespace Qt::StringLiterals;
using framework::TMcxButton;
using framework::TMcxComboBox;
using framework::TMcxDateEdit;
using framework::TMcxMemo;
using framework::TMcxspinedit;
using framework::TMcxTextEdit;

namespace {

// A base form and a form derived from it, each adding components in its constructor and
// counting its handlers.
class BaseForm : public platform::Form {
public:
    // Controls are made in a fixed order that the registry test expects. Because this constructor
    // finishes before DerivedForm's body runs, every base control is listed before edtExtra.
    explicit BaseForm(QWidget* owner) : Form(owner) {
        auto* layout = new QVBoxLayout(this);
        edit = make<TMcxTextEdit>(u"edtA"_s);
        memo = make<TMcxMemo>(u"memB"_s);
        combo = make<TMcxComboBox>(u"cbC"_s);
        date = make<TMcxDateEdit>(u"dtD"_s);
        spin = make<TMcxspinedit>(u"spE"_s);
        ok = make<TMcxButton>(u"btnOk"_s);
        cancel = make<TMcxButton>(u"btnCancel"_s);
        for (QWidget* w :
             std::initializer_list<QWidget*>{edit, memo, combo, date, spin, ok, cancel})
            layout->addWidget(w);
        // The cancel handler sets CancelResult. The "cancel button" modal row and the Esc test
        // depend on this; okClicks lets the Enter tests count presses of the default button.
        ok->setOnClick([this] { ++okClicks; });
        cancel->setOnClick([this] { setModalResult(platform::CancelResult); });
        // These two calls connect Enter and Esc to the buttons. The Esc test without a cancel
        // button clears the second one again.
        setDefaultButton(ok);
        setCancelButton(cancel);
        // These values are set only so that the registry test can read them back through the
        // Component found by name.
        edit->setTag(5);
        edit->setHint(u"名称"_s);
        edit->setShadow(true);
    }
    void FormCreate() override { created.append(u"base"_s); }
    // The counter goes up before the throw, so a failed show still counts as the single FormShow
    // run.
    void FormShow() override {
        ++shows;
        if (failOnShow)
            throw std::runtime_error("show failed");
    }
    void FormClose() override { ++closes; }

    // The form becomes the control's Qt parent, and the control is registered under its object
    // name. The return value of registerControl gives the caller a typed pointer back.
    template <class T> T* make(const QString& name) {
        auto* control = new T(this);
        control->setObjectName(name);
        return registerControl(control);
    }

    TMcxTextEdit* edit;
    TMcxMemo* memo;
    TMcxComboBox* combo;
    TMcxDateEdit* date;
    TMcxspinedit* spin;
    TMcxButton* ok;
    TMcxButton* cancel;
    QStringList created;
    int shows = 0;
    int closes = 0;
    int okClicks = 0;
    bool failOnShow = false;
};

class DerivedForm : public BaseForm {
public:
    explicit DerivedForm(QWidget* owner) : BaseForm(owner) {
        extra = make<TMcxTextEdit>(u"edtExtra"_s);
        // This entry has no widget behind it, so the registry test expects tag 0 and a null
        // object().
        registerComponent(u"ADOQueryX"_s, u"TADOQuery"_s);
    }
    // The base call comes first, so created reads "base" then "derived".
    void FormCreate() override {
        BaseForm::FormCreate();
        created.append(u"derived"_s);
    }
    TMcxTextEdit* extra;
};

} // namespace

// The form every window is built on: the registry, two-phase creation, the handlers, the modal
// result, and the default and cancel buttons.
class TestForm : public QObject {
    Q_OBJECT

private slots:
    void registryKeepsDesignOrderBaseFirst();
    void createFormRunsTheMostDerivedFormCreate();
    void formShowRunsOnceAndItsErrorIsShown();
    void modalResultEndsTheRealModalLoop_data();
    void modalResultEndsTheRealModalLoop();
    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();
    void escPressesTheCancelButton();
    void dropDownListKeepsItsOwnEsc();
    void formWithoutCancelButtonIgnoresEsc();
};

void TestForm::registryKeepsDesignOrderBaseFirst() {
    DerivedForm form(nullptr);
    QStringList names;
    for (const platform::Component& c : form.components())
        names.append(c.className() + u':' + c.name());
    QCOMPARE(names, (QStringList{u"TMcxTextEdit:edtA"_s, u"TMcxMemo:memB"_s, u"TMcxComboBox:cbC"_s,
                                 u"TMcxDateEdit:dtD"_s, u"TMcxspinedit:spE"_s,
                                 u"TMcxButton:btnOk"_s, u"TMcxButton:btnCancel"_s,
                                 u"TMcxTextEdit:edtExtra"_s, u"TADOQuery:ADOQueryX"_s}));
    // "EDTA" finds edtA and "adoqueryx" finds ADOQueryX, so lookup must ignore case. as<T>()
    // yields null when the type does not match.
    const platform::Component* found = form.findComponent(u"EDTA"_s);
    QVERIFY(found);
    QCOMPARE(found->as<TMcxTextEdit>(), form.edit);
    QVERIFY(!found->as<TMcxMemo>());
    QCOMPARE(found->tag(), 5);
    QCOMPARE(found->hint(), u"名称"_s);
    QVERIFY(found->shadow());
    const platform::Component* query = form.findComponent(u"adoqueryx"_s);
    QVERIFY(query);
    QCOMPARE(query->tag(), 0);
    QVERIFY(!query->object());
    QVERIFY(!form.findComponent(u"nothing"_s));
}

// If FormCreate ran inside a constructor, C++ would dispatch only to BaseForm's version. Seeing
// "derived" shows that createForm runs it after construction is complete.
void TestForm::createFormRunsTheMostDerivedFormCreate() {
    auto form = platform::createForm<DerivedForm>(nullptr);
    QCOMPARE(form->created, (QStringList{u"base"_s, u"derived"_s}));
}

// ScriptedUi expects exactly one error with this text. Showing the form a second time after hide
// must not run FormShow again, so shows stays at 1.
void TestForm::formShowRunsOnceAndItsErrorIsShown() {
    testsupport::ScriptedUi ui;
    ui.expectError(u"show failed"_s);
    BaseForm form(nullptr);
    form.failOnShow = true;
    form.show();
    QVERIFY(form.isVisible()); // the error did not keep the form from opening
    form.hide();
    form.show();
    QCOMPARE(form.shows, 1);
    QVERIFY(ui.verifyDone());
}

void TestForm::modalResultEndsTheRealModalLoop_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("result");
    // Row 0 sets result 9 directly, row 1 closes the window, and row 2 clicks the cancel button.
    // Both of the last two are expected to give CancelResult.
    QTest::newRow("result set by code") << 0 << 9;
    QTest::newRow("window closed") << 1 << platform::CancelResult;
    QTest::newRow("cancel button") << 2 << platform::CancelResult;
}

void TestForm::modalResultEndsTheRealModalLoop() {
    QFETCH(int, how);
    QFETCH(int, result);
    BaseForm form(nullptr);
    // Runs inside the modal loop, as soon as it starts.
    QTimer::singleShot(0, &form, [&form, how] {
        if (how == 0)
            form.setModalResult(9);
        else if (how == 1)
            form.close();
        else
            form.cancel->click();
    });
    // In all three rows execModal returns the expected result, the form ends up hidden, and
    // FormClose has run exactly once.
    QCOMPARE(platform::ui().execModal(form), result);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.closes, 1);
}

void TestForm::enterPressesTheDefaultButton_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("defaultState");
    QTest::addColumn<int>("clicks");
    QTest::newRow("from a line edit") << u"edit"_s << u"shown"_s << 1;
    QTest::newRow("from a free-text combo box") << u"combo"_s << u"shown"_s << 1;
    QTest::newRow("from a date editor") << u"date"_s << u"shown"_s << 1;
    QTest::newRow("from a spin editor") << u"spin"_s << u"shown"_s << 1;
    // A memo takes Enter as a newline, so the default button must not be pressed.
    QTest::newRow("a memo keeps its Enter") << u"memo"_s << u"shown"_s << 0;
    QTest::newRow("default button hidden") << u"edit"_s << u"hidden"_s << 0;
    QTest::newRow("default button disabled") << u"edit"_s << u"disabled"_s << 0;
}

void TestForm::enterPressesTheDefaultButton() {
    QFETCH(QString, focus);
    QFETCH(QString, defaultState);
    QFETCH(int, clicks);
    BaseForm form(nullptr);
    form.show();
    // The default button is hidden or disabled only after show. In both of those rows Enter must
    // then press nothing.
    form.ok->setVisible(defaultState != u"hidden"_s);
    form.ok->setEnabled(defaultState != u"disabled"_s);
    const std::map<QString, QWidget*> controls = {{u"edit"_s, form.edit},
                                                  {u"memo"_s, form.memo},
                                                  {u"combo"_s, form.combo},
                                                  {u"date"_s, form.date},
                                                  {u"spin"_s, form.spin}};
    QWidget* target = controls.at(focus);
    target->setFocus();
    // The key goes to the focus proxy when there is one, because that widget holds the focus after
    // setFocus.
    QTest::keyClick(target->focusProxy() ? target->focusProxy() : target, Qt::Key_Return);
    QCOMPARE(form.okClicks, clicks);
    QVERIFY(form.isVisible());
    // The Enter stayed in the memo as a single newline.
    if (focus == u"memo"_s)
        QCOMPARE(form.memo->text(), u"\n"_s);
}

void TestForm::escPressesTheCancelButton() {
    testsupport::ScriptedUi ui;
    BaseForm form(nullptr);
    // execModal blocks, so Esc is sent from the callback that ScriptedUi runs while the modal form
    // is open.
    ui.expectModal([&form](QDialog&) { QTest::keyClick(form.edit, Qt::Key_Escape); });
    QCOMPARE(platform::ui().execModal(form), platform::CancelResult);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.okClicks, 0);
    QVERIFY(ui.verifyDone());
}

void TestForm::dropDownListKeepsItsOwnEsc() {
    BaseForm form(nullptr);
    form.combo->addItems({u"a"_s, u"b"_s});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // While the popup is open its list receives Esc first, which closes only the list.
    form.combo->showPopup();
    QAbstractItemView* list = form.combo->view();
    QVERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!list->isVisible());
    QVERIFY(form.isVisible()); // the Esc closed the list, not the form
}

void TestForm::formWithoutCancelButtonIgnoresEsc() {
    BaseForm form(nullptr);
    // With no cancel button, Esc neither hides the form nor reaches FormClose.
    form.setCancelButton(nullptr);
    form.show();
    QTest::keyClick(form.edit, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    QCOMPARE(form.closes, 0);
}

QTEST_MAIN(TestForm)
#include "test_form.moc"
