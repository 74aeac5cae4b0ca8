#include "FrameworkFixture.h"
#include "framework/BaseToolU.h"
#include "framework/McxTextEdit.h"
#include "support/ScriptedUi.h"

#include <QAccessible>
#include <QFontInfo>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace framework;

namespace {

// A tool form with two buttons of its own, a control at the right of the menu and one
// bound control in its client area.
class ToolForm : public TfrmBaseTool {
public:
    explicit ToolForm(QWidget* owner) : TfrmBaseTool(owner) {
        btnOne = addMenuButton(u"btnOne"_s, u"新增"_s);
        btnTwo = addMenuButton(u"btnTwo"_s, u"修改"_s);
        rightA = add<TMcxTextEdit>(u"rightA"_s, pnlMenu);
        addMenuRight(rightA);
        rightB = add<TMcxTextEdit>(u"rightB"_s, pnlMenu);
        addMenuRight(rightB);
        edit = add<TMcxTextEdit>(u"edit"_s, clientArea());
        clientLayout()->addWidget(edit);
        clientLayout()->addStretch(1);
    }
    TMcxButton* btnOne;
    TMcxButton* btnTwo;
    TMcxTextEdit* rightA;
    TMcxTextEdit* rightB;
    TMcxTextEdit* edit;
};

} // namespace

// The tool form: its components in order, the layout of menu and status bar, the fields, the
// close button and Esc.
class TestBaseToolU : public QObject {
    Q_OBJECT

private slots:
    void init() { dm = std::make_unique<fixture::TestDataModule>(); }
    void cleanup() { dm.reset(); }
    void componentsBaseFirstInDesignOrder();
    void startsWithEmptyFieldsAndAClosedQuery();
    void menuAndStatusBarLayout();
    void lookOfTheBaseForm();
    void closeAndEscEndWithTheCancelResult_data();
    void closeAndEscEndWithTheCancelResult();

private:
    std::unique_ptr<fixture::TestDataModule> dm;
};

void TestBaseToolU::componentsBaseFirstInDesignOrder() {
    ToolForm form(nullptr);
    QStringList names;
    for (const platform::Component& c : form.components())
        names.append(c.className() + u':' + c.name());
    QCOMPARE(names, (QStringList{u"TStatusBar:StatusBar1"_s, u"TMPanel:pnlMenu"_s,
                                 u"TMcxButton:btnClose"_s, u"TADOQuery:ADOQueryMain"_s,
                                 u"TDataSource:DataSourceMain"_s, u"TMcxButton:btnOne"_s,
                                 u"TMcxButton:btnTwo"_s, u"TMcxTextEdit:rightA"_s,
                                 u"TMcxTextEdit:rightB"_s, u"TMcxTextEdit:edit"_s}));
}

void TestBaseToolU::startsWithEmptyFieldsAndAClosedQuery() {
    auto form = platform::createForm<ToolForm>(nullptr);
    for (const QString* field : {&form->TableName, &form->ViewName, &form->RecordKey,
                                 &form->SqlText, &form->WhereText, &form->OrderText})
        QVERIFY(field->isEmpty());
    QVERIFY(!form->ADOQueryMain.active());
    QCOMPARE(form->ADOQueryMain.connection(), &dm->ADOConnectionMain);
    QCOMPARE(form->DataSourceMain->DataSet, &form->ADOQueryMain);
    QCOMPARE(SavedResult, 9);
}

void TestBaseToolU::menuAndStatusBarLayout() {
    ToolForm form(nullptr);
    form.show();
    QCOMPARE(form.pnlMenu->geometry(), QRect(0, 0, form.width(), 41));
    QCOMPARE(form.StatusBar1->height(), 19);
    QCOMPARE(form.StatusBar1->geometry().bottom(), form.height() - 1);
    // A panel's text fits the bar's height and keeps the form's family.
    QLabel* panel = form.StatusBar1->addPanel(u"* 双击列表可快速修改..."_s);
    QVERIFY(panel->sizeHint().height() <= form.StatusBar1->height());
    QCOMPARE(panel->font().family(), form.font().family());
    // Buttons 75 x 39 side by side from the left, in the order they were added.
    int left = form.btnClose->x();
    for (TMcxButton* button : {form.btnClose, form.btnOne, form.btnTwo}) {
        QCOMPARE(button->size(), QSize(75, 39));
        QCOMPARE(button->x(), left);
        left += 75;
    }
    QVERIFY(form.btnClose->x() <= 2);
    QCOMPARE(form.btnClose->text(), u"关闭"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(form.btnClose)->text(QAccessible::Name),
             u"关闭"_s);
    // Each control put at the right end goes left of those placed there before.
    QVERIFY(form.rightB->geometry().right() < form.rightA->x());
    QVERIFY(form.rightA->geometry().right() >= form.width() - 4);
    // The client area lies between the two.
    const QRect client = form.clientArea()->geometry();
    QCOMPARE(client.top(), 41);
    QCOMPARE(client.bottom(), form.StatusBar1->y() - 1);
}

void TestBaseToolU::lookOfTheBaseForm() {
    ToolForm form(nullptr);
    QCOMPARE(form.size(), QSize(870, 480));
    QCOMPARE(form.font().pixelSize(), 16);
    // Chinese text is drawn with a face that has the characters.
    const QFontInfo info(form.font());
    QVERIFY2(info.family().contains(u"CJK"_s) || info.family().contains(u"SimSun"_s) ||
                 info.family().contains(u"宋体"_s),
             qPrintable(info.family()));
    QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
}

void TestBaseToolU::closeAndEscEndWithTheCancelResult_data() {
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("close button") << false;
    QTest::newRow("Esc in a text box") << true;
}

void TestBaseToolU::closeAndEscEndWithTheCancelResult() {
    QFETCH(bool, byEsc);
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<ToolForm>(nullptr);
    ui.expectModal([&](QDialog&) {
        if (byEsc)
            QTest::keyClick(form->edit, Qt::Key_Escape);
        else
            QTest::mouseClick(form->btnClose, Qt::LeftButton);
        QVERIFY(!form->isVisible());
    });
    QCOMPARE(platform::ui().execModal(*form), platform::CancelResult);
    QVERIFY(ui.verifyDone());
}

QTEST_MAIN(TestBaseToolU)
#include "test_basetoolu.moc"
