// The item catalogue: its menu, filters and columns in the words of the item kind, the statement
// each filter gives, the borrower filter with its quick filter, the button rule, disabling and
// enabling, the item editor and the history it opens, and the refusals of lend and return.

#include "BookFixture.h"
#include "lending/BookEditU.h"
#include "lending/LinU.h"
#include "lending/LioU.h"
#include "lending/LoutU.h"

#include <QApplication>
#include <QImage>
#include <algorithm>

using namespace Qt::StringLiterals;
using catalogue::Library;

namespace {

QStringList items(const framework::TMcxComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

} // namespace

class TestBookU : public QObject {
    Q_OBJECT
private slots:
    void layoutInTheItemKindsWords_data();
    void layoutInTheItemKindsWords();
    void statementOfEachFilter_data();
    void statementOfEachFilter();
    void borrowerFilterAndQuickFilter();
    void borrowerFilterWithoutPeopleAndBeyond200();
    void buttonRule();
    void disableAndEnable();
    void newAndEditOpenTheEditor_data();
    void newAndEditOpenTheEditor();
    void historyOfTheCurrentItem();
    void lendAndReturnRefused_data();
    void lendAndReturnRefused();
    void groupRowActsOnNothing();
    void lendButtonsBlueOnlyWhileEnabled();
};

void TestBookU::layoutInTheItemKindsWords_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("books") << u"图书"_s;
    QTest::newRow("tools") << u"工具"_s;
}

void TestBookU::layoutInTheItemKindsWords() {
    QFETCH(QString, kind);
    Library lib(kind);
    TfrmBook& book = lib.open();
    QCOMPARE(book.TableName, u"base_book"_s);
    QCOMPARE(book.ViewName, u"base_book"_s);
    QCOMPARE(book.OrderText, u" order by ono"_s);
    QVERIFY(book.FixedWhere.isEmpty());

    // Menu: the list's buttons, then lend, return and history, left to right.
    const QList<framework::TMcxButton*> menu{book.btnClose,  book.btnNew,     book.btnEdit,
                                             book.btnDelete, book.btnRefresh, book.btnLout,
                                             book.btnLin,    book.btnLio};
    const QStringList captions{u"关闭"_s, u"新增"_s, u"修改"_s, u"停用"_s,
                               u"刷新"_s, u"借出"_s, u"归还"_s, u"借还记录"_s};
    for (qsizetype i = 0; i < menu.size(); ++i) {
        QCOMPARE(menu[i]->text(), captions[i]);
        if (i > 0)
            QVERIFY(menu[i - 1]->x() < menu[i]->x());
    }
    QCOMPARE(book.btnDelete->MFld, u"onm"_s);
    for (framework::TMcxButton* lendButton : {book.btnLout, book.btnLin}) {
        QCOMPARE(lendButton->font().pixelSize(), 29);
        QVERIFY(!lendButton->font().families().isEmpty());
        QCOMPARE(lendButton->palette().color(QPalette::Active, QPalette::ButtonText),
                 QColor(Qt::blue));
    }
    QCOMPARE(book.btnLio->font(), book.font());

    // Filters: labels in the kind's words, each box named by its label.
    QCOMPARE(book.lblOno->text(), kind + u"编号"_s);
    QCOMPARE(book.lblOnm->text(), kind + u"名称"_s);
    QCOMPARE(book.lblPy->text(), kind + u"拼音"_s);
    QCOMPARE(book.lblUsr->text(), u"借出人"_s);
    QCOMPARE(book.lblFromdt->text(), u"借出时间"_s);
    QCOMPARE(book.lblTilde->text(), u"~"_s);
    QCOMPARE(book.McxTextEdit1->accessibleName(), kind + u"编号"_s);
    QCOMPARE(book.McxTextEdit2->accessibleName(), kind + u"名称"_s);
    QCOMPARE(book.McxTextEdit4->accessibleName(), kind + u"拼音"_s);
    QCOMPARE(book.cbUsr->accessibleName(), u"借出人"_s);
    QCOMPARE(book.edtPy->accessibleName(), u"借出人快速筛选"_s);
    QCOMPARE(book.McxDateEdit1->accessibleName(), u"借出时间"_s);
    QVERIFY(!book.McxDateEdit2->accessibleName().isEmpty());
    QCOMPARE(book.edtPy->tag(), framework::UnboundTag);
    QCOMPARE(book.edtPy->toolTip(), u"借出人快速筛选"_s);
    QVERIFY(book.cbUsr->fixedList());
    QCOMPARE(book.cbUsr->dropDownRows(), 16);

    // Tab order: number, name, pinyin, borrower, quick filter, from, to.
    const QList<QWidget*> order{book.McxTextEdit1, book.McxTextEdit2, book.McxTextEdit4, book.cbUsr,
                                book.edtPy,        book.McxDateEdit1, book.McxDateEdit2};
    book.McxTextEdit1->setFocus();
    for (qsizetype i = 0; i < order.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus == order[i] || order[i]->isAncestorOf(focus),
                 qPrintable(u"step %1: %2"_s.arg(i).arg(focus ? focus->objectName() : u"-"_s)));
        QTest::keyClick(focus, Qt::Key_Tab);
    }

    // Columns with their captions and widths.
    const std::vector<platform::GridColumn>& columns = book.grdMain->columns();
    QStringList shown;
    for (const platform::GridColumn& c : columns)
        shown.append(u"%1:%2:%3"_s.arg(c.field, c.caption).arg(c.width));
    QCOMPARE(shown, QStringList({u"ono:%1编号:150"_s.arg(kind), u"onm:%1名称:300"_s.arg(kind),
                                 u"py:%1拼音:150"_s.arg(kind), u"days:可借天数:100"_s,
                                 u"usr:借出人:100"_s, u"fromdt:借出时间:160"_s}));
    QVERIFY(lib.ui.verifyDone());
}

void TestBookU::statementOfEachFilter_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("names");
    const QStringList inUse{u"三国演义"_s, u"红楼梦"_s, u"水浒传"_s};
    QTest::newRow("none") << QString() << QString() << QString() << inUse;
    QTest::newRow("number") << u"McxTextEdit1"_s << u"A1"_s << u" and ono like '%A1%'"_s
                            << QStringList{u"三国演义"_s, u"红楼梦"_s};
    QTest::newRow("name") << u"McxTextEdit2"_s << u"红楼"_s << u" and onm like '%红楼%'"_s
                          << QStringList{u"红楼梦"_s};
    QTest::newRow("pinyin") << u"McxTextEdit4"_s << u"sh"_s << u" and py like '%sh%'"_s
                            << QStringList{u"水浒传"_s};
    QTest::newRow("borrower") << u"cbUsr"_s << u"张三"_s << u" and usr = '张三'"_s
                              << QStringList{u"三国演义"_s};
    QTest::newRow("quick filter alone filters nothing")
        << u"edtPy"_s << u"zz"_s << QString() << inUse;
    QTest::newRow("lent from") << u"McxDateEdit1"_s << u"2024-02-01"_s
                               << u" and fromdt >= #2024-02-01#"_s << QStringList{u"水浒传"_s};
    QTest::newRow("lent up to") << u"McxDateEdit2"_s << u"2024-01-10"_s
                                << u" and fromdt - 1 < #2024-01-10#"_s
                                << QStringList{u"三国演义"_s};
}

void TestBookU::statementOfEachFilter() {
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, where);
    QFETCH(QStringList, names);
    Library lib;
    TfrmBook& book = lib.open();
    if (!control.isEmpty()) {
        const platform::Component* c = book.findComponent(control);
        QVERIFY(c);
        if (auto* text = c->as<framework::TMcxTextEdit>())
            text->setText(value);
        else if (auto* combo = c->as<framework::TMcxComboBox>())
            combo->setText(value);
        else if (auto* date = c->as<framework::TMcxDateEdit>())
            date->setDate(QDate::fromString(value, Qt::ISODate));
    }
    book.btnRefresh->click();
    QCOMPARE(book.SqlText, u"select top 50 * from base_book where 1=1"_s + where +
                               u" and status = 1 order by ono"_s);
    QStringList listed;
    for (qint64 oid : lib.listed())
        listed.append(lib.data.cell(u"base_book"_s, oid, u"onm"_s));
    QCOMPARE(listed, names);
    QVERIFY(lib.ui.verifyDone());
}

void TestBookU::borrowerFilterAndQuickFilter() {
    Library lib;
    TfrmBook& book = lib.open();
    // Shown: the empty item first and chosen, then everyone in name order.
    QCOMPARE(items(book.cbUsr),
             QStringList({QString(), u"O'Brien"_s, u"张三"_s, u"李四"_s, u"王五"_s}));
    QCOMPARE(book.cbUsr->currentIndex(), 0);
    QCOMPARE(lib.listed().size(), 3);

    // Typing narrows the choice and picks the first match; the list waits for a refresh.
    const QString before = book.SqlText;
    const int opens = lib.book->opens;
    QTest::keyClicks(book.edtPy, u"li"_s);
    QCOMPARE(items(book.cbUsr), QStringList({QString(), u"李四"_s}));
    QCOMPARE(book.cbUsr->text(), u"李四"_s);
    QCOMPARE(lib.book->opens, opens);
    QCOMPARE(book.SqlText, before);
    QTest::keyClick(book.edtPy, Qt::Key_Return); // Enter presses refresh
    QCOMPARE(lib.listed(), QList<qint64>({lib.shuihu}));

    // A quote is a character to look for; no match leaves the empty item chosen.
    book.edtPy->setText(u"'"_s);
    QCOMPARE(items(book.cbUsr), QStringList({QString(), u"O'Brien"_s}));
    QCOMPARE(book.cbUsr->currentIndex(), 1);
    book.edtPy->setText(u"zz"_s);
    QCOMPARE(items(book.cbUsr), QStringList({QString()}));
    QCOMPARE(book.cbUsr->currentIndex(), 0);
    book.btnRefresh->click();
    QCOMPARE(lib.listed().size(), 3);
    QVERIFY(lib.ui.verifyDone());
}

void TestBookU::borrowerFilterWithoutPeopleAndBeyond200() {
    {
        Library lib;
        lib.data.exec(u"delete from base_usr"_s);
        TfrmBook& book = lib.open();
        QCOMPARE(items(book.cbUsr), QStringList({QString()}));
        QCOMPARE(book.cbUsr->currentIndex(), 0);
        QVERIFY(lib.ui.verifyDone());
    }
    Library lib;
    for (int i = 1; i <= 250; ++i)
        lib.data.addPerson(u"读者%1"_s.arg(i, 3, 10, QLatin1Char('0')));
    TfrmBook& book = lib.open();
    QCOMPARE(book.cbUsr->count(), 201); // the empty item and the first 200
    QCOMPARE(book.cbUsr->itemText(1), u"O'Brien"_s);
    book.edtPy->setText(u"读者25"_s);
    QCOMPARE(items(book.cbUsr), QStringList({QString(), u"读者250"_s}));
    QCOMPARE(book.cbUsr->currentIndex(), 1);
    QVERIFY(lib.ui.verifyDone());
}

void TestBookU::buttonRule() {
    Library lib;
    TfrmBook& book = lib.open();
    const auto enabled = [&book] {
        QString states;
        for (auto* b :
             {book.btnNew, book.btnEdit, book.btnDelete, book.btnLout, book.btnLin, book.btnLio})
            states += b->isEnabled() ? u'1' : u'0';
        return states;
    };
    QCOMPARE(enabled(), u"111111"_s);

    book.McxTextEdit1->setText(u"nothing like this"_s);
    book.btnRefresh->click();
    QCOMPARE(enabled(), u"100000"_s); // an empty result: only new

    // Disabled items shown: lend and return off, history on.
    book.McxTextEdit1->clear();
    book.cbStatus->click();
    QCOMPARE(book.btnDelete->text(), u"启用"_s);
    QCOMPARE(lib.listed(), QList<qint64>({lib.xiyou}));
    QCOMPARE(enabled(), u"111001"_s);

    book.cbStatus->click();
    QCOMPARE(book.btnDelete->text(), u"停用"_s);
    QCOMPARE(enabled(), u"111111"_s);
    QVERIFY(lib.ui.verifyDone());
}

void TestBookU::disableAndEnable() {
    Library lib;
    TfrmBook& book = lib.open();
    // A lent item can be disabled; its lending stays as it is.
    lib.select(lib.sanguo);
    lib.ui.expectConfirm(u"确定停用【三国演义】吗？"_s, true);
    book.btnDelete->click();
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.sanguo, u"status"_s), u"2"_s);
    QCOMPARE(lib.listed(), QList<qint64>({lib.honglou, lib.shuihu}));

    book.cbStatus->click();
    QCOMPARE(lib.listed(), QList<qint64>({lib.sanguo, lib.xiyou}));
    lib.select(lib.xiyou);
    lib.ui.expectConfirm(u"确定启用【西游记】吗？"_s, false);
    book.btnDelete->click();
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.xiyou, u"status"_s), u"2"_s);
    lib.ui.expectConfirm(u"确定启用【西游记】吗？"_s, true);
    book.btnDelete->click();
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.xiyou, u"status"_s), u"1"_s);
    QCOMPARE(lib.listed(), QList<qint64>({lib.sanguo}));
    QCOMPARE(lib.data.count(u"base_book"_s), 4); // disabled, never deleted
    QVERIFY(lib.data.invariantBreaches().isEmpty());
    QVERIFY(lib.ui.verifyDone());
}

void TestBookU::newAndEditOpenTheEditor_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("books") << u"图书"_s;
    QTest::newRow("tools") << u"工具"_s;
}

void TestBookU::newAndEditOpenTheEditor() {
    QFETCH(QString, kind);
    Library lib(kind);
    TfrmBook& book = lib.open();
    lib.select(lib.shuihu);

    // New: a saved item refreshes the list, which stays on the item that was current.
    lib.ui.expectModalOf<TfrmBookEdit>([&](TfrmBookEdit& editor) {
        QCOMPARE(editor.windowTitle(), kind + u" - 新增"_s);
        QCOMPARE(editor.RecordKey, u"0"_s);
        QCOMPARE(editor.parent(), &book);
        editor.onm->setText(u"封神演义"_s);
        editor.ono->setText(u"C300"_s);
        editor.btnSave->click();
    });
    int opens = lib.book->opens;
    book.btnNew->click();
    QCOMPARE(lib.book->opens, opens + 1);
    QCOMPARE(lib.listed().size(), 4); // status 1 from the column's default
    QCOMPARE(lib.currentOid(), lib.shuihu);

    // Edit by double-click on the current row; closing without saving does not refresh.
    lib.select(lib.honglou);
    lib.ui.expectModalOf<TfrmBookEdit>([&](TfrmBookEdit& editor) {
        QCOMPARE(editor.windowTitle(), kind + u" - 修改"_s);
        QCOMPARE(editor.RecordKey, QString::number(lib.honglou));
        QCOMPARE(editor.onm->text(), u"红楼梦"_s);
        editor.onm->setText(u"石头记"_s);
        editor.btnClose->click();
    });
    opens = lib.book->opens;
    book.grdMainDblClick();
    QCOMPARE(lib.book->opens, opens);
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"onm"_s), u"红楼梦"_s);

    lib.ui.expectModalOf<TfrmBookEdit>([&](TfrmBookEdit& editor) {
        editor.onm->setText(u"石头记"_s);
        editor.btnSave->click();
    });
    book.btnEdit->click();
    QCOMPARE(lib.currentOid(), lib.honglou);
    QCOMPARE(lib.current(u"onm"_s), u"石头记"_s);
    QVERIFY(lib.ui.verifyDone());
}

void TestBookU::historyOfTheCurrentItem() {
    Library lib;
    // A second, closed lending of 三国演义 and the open one of 水浒传 that must not show.
    const qint64 earlier = lib.data.lastLending() + 1;
    lib.data.exec(u"insert into bill_lend (oid, bookid, usr, fromdt, backdt) "
                  u"values (%1, %2, '王五', 45200, 45210)"_s.arg(earlier)
                      .arg(lib.sanguo));
    TfrmBook& book = lib.open();
    lib.select(lib.sanguo);
    lib.ui.expectModalOf<TfrmLio>([&](TfrmLio& history) {
        QCOMPARE(history.windowTitle(), u"三国演义 - 借还记录"_s);
        QCOMPARE(history.parent(), &book);
        QCOMPARE(history.edtbookid->value(), lib.sanguo);
        QList<qint64> shown;
        const platform::Query& q = history.ADOQueryMain;
        for (int row = 0; row < q.recordCount(); ++row)
            shown.append(q.text(row, q.fieldIndex(u"oid"_s)).toLongLong());
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, QList<qint64>({lib.sanguoLending, earlier}));
    });
    const int opens = lib.book->opens;
    book.btnLio->click();
    QCOMPARE(lib.book->opens, opens); // browsing only: no refresh
    QVERIFY(lib.ui.verifyDone());
}

void TestBookU::lendAndReturnRefused_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("message");
    QTest::newRow("lending a lent item")
        << u"btnLout"_s << u"sanguo"_s << u"【三国演义】已经借出！"_s;
    QTest::newRow("returning a free item")
        << u"btnLin"_s << u"honglou"_s << u"【红楼梦】尚未借出！"_s;
    QTest::newRow("returning without a lending record")
        << u"btnLin"_s << u"orphan"_s << u"【红楼梦】的借出记录不存在，无法归还。"_s;
}

void TestBookU::lendAndReturnRefused() {
    QFETCH(QString, button);
    QFETCH(QString, item);
    QFETCH(QString, message);
    Library lib;
    // Marked lent by data written outside the program, with no lending behind it.
    if (item == u"orphan")
        lib.data.setItem(lib.honglou, u"王五"_s, catalogue::at(2024, 2, 20));
    TfrmBook& book = lib.open();
    lib.select(item == u"sanguo" ? lib.sanguo : lib.honglou);
    const int opens = lib.book->opens;
    const qint64 lendings = lib.data.count(u"bill_lend"_s);
    lib.ui.expectInformation(message); // and no form opens
    qobject_cast<framework::TMcxButton*>(book.findComponent(button)->object())->click();
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(lib.book->opens, opens);
    QCOMPARE(lib.data.count(u"bill_lend"_s), lendings);
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s),
             item == u"orphan" ? u"王五"_s : u"<null>"_s);
    QCOMPARE(lib.data.invariantBreaches().isEmpty(), item != u"orphan");
}

void TestBookU::groupRowActsOnNothing() {
    Library lib;
    TfrmBook& book = lib.open();
    const auto enabled = [&book] {
        QString states;
        for (auto* b :
             {book.btnNew, book.btnEdit, book.btnDelete, book.btnLout, book.btnLin, book.btnLio})
            states += b->isEnabled() ? u'1' : u'0';
        return states;
    };
    QTreeView* view = book.grdMain->view();
    const auto click = [view](const QModelIndex& index) {
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    };
    const auto rowOf = [&](qint64 oid) {
        lib.select(oid);
        return view->currentIndex();
    };

    // Grouped by borrower; 红楼梦 (free) highlighted, then a click on the group row of 张三,
    // whose one row is 三国演义: the query still stands on 红楼梦, which the user did not pick.
    book.cbGroupByBox->click();
    book.grdMain->setGroupedFields({u"usr"_s});
    const QModelIndex sanguoRow = rowOf(lib.sanguo);
    const QModelIndex zhangsanGroup = sanguoRow.parent();
    QVERIFY(book.grdMain->model()->isGroup(zhangsanGroup));
    click(rowOf(lib.honglou));
    QCOMPARE(lib.currentOid(), lib.honglou);
    QCOMPARE(enabled(), u"111111"_s);
    click(zhangsanGroup);
    QVERIFY(book.grdMain->onGroupRow());
    QCOMPARE(lib.currentOid(), lib.honglou);
    QCOMPARE(enabled(), u"100000"_s); // only new: nothing acts on "the current row"

    // Clicks on them do nothing: no question, no form, no change (the script expects none).
    for (auto* b : {book.btnEdit, book.btnDelete, book.btnLout, book.btnLin, book.btnLio})
        QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"status"_s), u"1"_s);
    QCOMPARE(lib.data.count(u"bill_lend"_s), 2);

    // Back on a data row, they act on that row: the highlighted 三国演义 is lent already.
    click(sanguoRow);
    QCOMPARE(lib.currentOid(), lib.sanguo);
    QCOMPARE(enabled(), u"111111"_s);
    lib.ui.expectInformation(u"【三国演义】已经借出！"_s);
    book.btnLout->click();
    QVERIFY(lib.ui.verifyDone());

    // Up from the group's first row with the keyboard reaches the group row again.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Up);
    QVERIFY(book.grdMain->onGroupRow());
    QCOMPARE(enabled(), u"100000"_s);

    // A refresh from there lands on a data row, with the buttons of the new rows' rule:
    // disabled items shown, so no lend or return.
    book.cbStatus->click();
    QVERIFY(!book.grdMain->onGroupRow());
    QCOMPARE(lib.currentOid(), lib.xiyou);
    QCOMPARE(enabled(), u"111001"_s);
    QVERIFY(lib.ui.verifyDone());
}

namespace {

// Pixels of the button as drawn that are clearly blue (the text of the lend buttons).
int bluePixels(QWidget* button) {
    const QImage image = button->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.blue() - std::max(c.red(), c.green()) > 100)
                ++count;
        }
    }
    return count;
}

} // namespace

void TestBookU::lendButtonsBlueOnlyWhileEnabled() {
    Library lib;
    TfrmBook& book = lib.open();
    const QPalette standard = QApplication::palette(book.btnLio);
    for (framework::TMcxButton* button : {book.btnLout, book.btnLin}) {
        QVERIFY(button->isEnabled());
        QVERIFY2(bluePixels(button) > 20, qPrintable(button->text()));
    }
    // With 停用 ticked both are off and look as every other disabled button does.
    book.cbStatus->click();
    for (framework::TMcxButton* button : {book.btnLout, book.btnLin}) {
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->palette().color(QPalette::Disabled, QPalette::ButtonText),
                 standard.color(QPalette::Disabled, QPalette::ButtonText));
        QCOMPARE(bluePixels(button), 0);
    }
    book.cbStatus->click();
    QVERIFY(book.btnLout->isEnabled());
    QVERIFY(bluePixels(book.btnLout) > 20);
    QVERIFY(lib.ui.verifyDone());
}

QTEST_MAIN(TestBookU)
#include "test_booku.moc"
