// The main window's buttons "人员" and "超期未归还提醒": each opens its list, owned by the
// main window and captioned with the button's text, over the rows of the database.

#include "app/AppFixture.h"
#include "app/MainU.h"
#include "lending/UsrBookOverU.h"
#include "lending/UsrU.h"
#include "platform/os/WebEngineSetup.h"
#include "support/ScriptedUi.h"

#include <QApplication>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestMainPeople : public QObject {
    Q_OBJECT
private slots:
    void buttonsOpenTheirLists();
};

void TestMainPeople::buttonsOpenTheirLists() {
    testsupport::AppFixture app;
    platform::Connection& db = app.dm.ADOConnectionMain;
    platform::BulkInsert(db, u"base_usr"_s, {u"oid"_s, u"usr"_s, u"py"_s})
        .add({1, u"张三"_s, u"zs"_s});
    platform::BulkInsert(db, u"base_book"_s, {u"oid"_s, u"ono"_s, u"onm"_s, u"usr"_s})
        .add({1, u"A001"_s, u"三国演义"_s, u"张三"_s});
    // Overdue by the engine's own today: due three days ago, not returned.
    const QDate today = QDate::currentDate();
    platform::BulkInsert(db, u"bill_lend"_s,
                         {u"oid"_s, u"bookid"_s, u"usr"_s, u"fromdt"_s, u"todt"_s})
        .add({1, 1, u"张三"_s, today.addDays(-10), today.addDays(-3)});
    testsupport::ScriptedUi ui;
    // Not shown: the web page starts only with the window.
    auto main = platform::createForm<TfrmMain>(nullptr);

    ui.expectModalOf<TfrmUsr>([&main](TfrmUsr& people) {
        QCOMPARE(people.windowTitle(), u"人员"_s);
        QCOMPARE(people.parentWidget(), main.get());
        QCOMPARE(people.ADOQueryMain.recordCount(), 1);
    });
    main->btnUsr->click();

    ui.expectModalOf<TfrmUsrBookOver>([&main](TfrmUsrBookOver& overdue) {
        QCOMPARE(overdue.windowTitle(), u"超期未归还提醒"_s);
        QCOMPARE(overdue.parentWidget(), main.get());
        QCOMPARE(overdue.ADOQueryMain.recordCount(), 1);
        QCOMPARE(overdue.ADOQueryMain.fieldByName(u"onm"_s).asString(), u"三国演义"_s);
    });
    main->btnOver->click();
    QVERIFY(ui.verifyDone());
    // Freed once closed.
    QVERIFY(main->findChildren<framework::TfrmBaseList*>().isEmpty());
}

int main(int argc, char** argv) {
    platform::prepareWebEngine(); // before the application object, as the program does
    QApplication application(argc, argv);
    TestMainPeople test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_mainpeople.moc"
