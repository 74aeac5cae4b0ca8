// The person editor: its size and controls, the required name, the focus on the name when
// shown, and saving both columns by key.

#include "PeopleFixture.h"
#include "lending/UsrEditU.h"
#include "support/ScriptedUi.h"

#include <QApplication>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace peoplefixture;

class TestUsrEdit : public QObject {
    Q_OBJECT
private slots:
    void layoutAsDesigned();
    void showLoadsAndFocusesTheName_data();
    void showLoadsAndFocusesTheName();
    void emptyNameIsRefused();
    void saveWritesByKey();
};

void TestUsrEdit::layoutAsDesigned() {
    PeopleData data;
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmUsrEdit>(nullptr);
    // Key "0" stands for a new person: the showLoads test's "new" row shows empty fields for it.
    form->RecordKey = u"0"_s;
    QCOMPARE(form->size(), QSize(589, 169));
    QCOMPARE(form->TableName, u"base_usr"_s);
    QCOMPARE(form->ViewName, u"base_usr"_s);
    // The editor has a fixed size and no maximize button.
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));

    // Only the name field has the shadow and the 姓名 hint, marking it as the required one.
    QVERIFY(form->usr->shadow());
    QCOMPARE(form->usr->hint(), u"姓名"_s);
    QVERIFY(!form->py->shadow());
    QVERIFY(form->py->hint().isEmpty());
    QCOMPARE(form->usr->accessibleName(), u"姓名"_s);
    QCOMPARE(form->py->accessibleName(), u"拼音"_s);
    QCOMPARE(form->lblPy->buddy(), form->py);

    showForm(*form);
    // These positions are checked after showing, because layout happens then; the size must still
    // match the designed 589x169.
    QVERIFY(form->usr->x() < form->py->x()); // side by side, labels above
    QVERIFY(form->lblUsr->y() < form->usr->y());
    QCOMPARE(form->usr->y(), form->py->y());
    QCOMPARE(form->size(), QSize(589, 169));
    QVERIFY(ui.verifyDone());
}

void TestUsrEdit::showLoadsAndFocusesTheName_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("usr");
    QTest::addColumn<QString>("py");
    QTest::newRow("existing") << u"2"_s << u"李四"_s << u"ls"_s;
    // A new record shows both fields empty; the key "2" row loads the second person's stored
    // values.
    QTest::newRow("new") << u"0"_s << QString() << QString();
}

void TestUsrEdit::showLoadsAndFocusesTheName() {
    QFETCH(QString, key);
    QFETCH(QString, usr);
    QFETCH(QString, py);
    PeopleData data;
    data.addPerson(1, u"张三"_s, u"zs"_s);
    data.addPerson(2, u"李四"_s, u"ls"_s);
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmUsrEdit>(nullptr);
    form->RecordKey = key;
    showForm(*form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(form->usr->text(), usr);
    QCOMPARE(form->py->text(), py);
    // Focus lands on the name field whether the record is new or existing.
    QCOMPARE(QApplication::focusWidget(), form->usr);
    QVERIFY(ui.verifyDone());
}

void TestUsrEdit::emptyNameIsRefused() {
    PeopleData data;
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmUsrEdit>(nullptr);
    form->RecordKey = u"0"_s;
    showForm(*form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The pinyin field is filled and focused, so the test shows the refusal is about the name
    // alone and that focus is moved back.
    form->py->setText(u"zs"_s);
    form->py->setFocus();

    ui.expectInformation(u"姓名不能为空！"_s);
    form->btnSave->click();
    QVERIFY(ui.verifyDone());
    QVERIFY(form->isVisible());
    // A refused save leaves the dialog open with no result and writes no row.
    QCOMPARE(form->result(), 0);
    QCOMPARE(QApplication::focusWidget(), form->usr);
    QCOMPARE(data.value(u"select count(*) from base_usr"_s).toInt(), 0);
}

void TestUsrEdit::saveWritesByKey() {
    PeopleData data;
    data.addPerson(1, u"张三"_s, u"zs"_s);
    data.addPerson(2, u"李四"_s, u"ls"_s);
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmUsrEdit>(nullptr);
    form->RecordKey = u"2"_s;
    // The callback runs once the dialog is shown modally: it edits both fields and saves.
    ui.expectModal([](QDialog& dialog) {
        auto& editor = static_cast<TfrmUsrEdit&>(dialog);
        editor.usr->setText(u"李思"_s);
        editor.py->setText(u"lisi"_s);
        editor.btnSave->click();
    });
    QCOMPARE(platform::ui().execModal(*form), framework::SavedResult);
    // Rows are joined in key order, so this shows that only row 2 changed and row 1 kept its
    // values.
    QCOMPARE(data.value(u"select group_concat(usr || '/' || py, ',') from"
                        " (select * from base_usr order by oid)"_s)
                 .toString(),
             u"张三/zs,李思/lisi"_s);
    QVERIFY(ui.verifyDone());
}

QTEST_MAIN(TestUsrEdit)
#include "test_usredit.moc"
