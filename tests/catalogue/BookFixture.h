#pragma once

#include "CatalogueFixture.h"
#include "lending/BookU.h"
#include "support/ScriptedUi.h"

#include <QTreeView>
#include <QtTest>
#include <memory>

namespace catalogue {

// The catalogue as the main window opens it (caption = the item kind), counting the opens of
// its list so a test can tell whether it refreshed.
class Book : public TfrmBook {
public:
    using TfrmBook::TfrmBook;
    void ADOQueryMainAfterOpen() override {
        TfrmBook::ADOQueryMainAfterOpen();
        ++opens;
    }
    int opens = 0;
};

// Four people and four items: 三国演义 lent to 张三, 红楼梦 free, 水浒传 lent to 李四 with no loan
// period, 西游记 disabled.
struct Library {
    explicit Library(const QString& kind = QStringLiteral("图书"), const QString& serverUrl = {})
        : data(kind, serverUrl) {
        data.addPerson(QStringLiteral("张三"), QStringLiteral("zhangsan"));
        data.addPerson(QStringLiteral("李四"), QStringLiteral("lisi"));
        data.addPerson(QStringLiteral("王五"), QStringLiteral("wangwu"));
        data.addPerson(QStringLiteral("O'Brien"), QStringLiteral("obrien"));
        sanguo = data.addItem(QStringLiteral("A100"), QStringLiteral("三国演义"), 7,
                              QStringLiteral("sgyy"));
        honglou = data.addItem(QStringLiteral("A101"), QStringLiteral("红楼梦"), 14,
                               QStringLiteral("hlm"));
        shuihu = data.addItem(QStringLiteral("B200"), QStringLiteral("水浒传"), 0,
                              QStringLiteral("shz"));
        xiyou =
            data.addItem(QStringLiteral("A1X"), QStringLiteral("西游记"), 5, QStringLiteral("xyj"));
        sanguoLending = data.lendDirectly(sanguo, QStringLiteral("张三"), at(2024, 1, 10));
        shuihuLending = data.lendDirectly(shuihu, QStringLiteral("李四"), at(2024, 2, 5));
        data.exec(QStringLiteral("update base_book set status = 2 where oid = %1").arg(xiyou));
    }

    // Creates and shows the catalogue; the first refresh and the borrower filter have run.
    Book& open() {
        book = platform::createForm<Book>(nullptr);
        book->setWindowTitle(data.ItemKind);
        book->show();
        if (!QTest::qWaitForWindowExposed(book.get()))
            QTest::qFail("catalogue not shown", __FILE__, __LINE__);
        return *book;
    }
    // Makes the item the current row as a click in the grid would.
    void select(qint64 oid) {
        platform::Query& q = book->ADOQueryMain;
        for (int row = 0; row < q.recordCount(); ++row) {
            if (q.text(row, q.fieldIndex(QStringLiteral("oid"))) == QString::number(oid)) {
                book->grdMain->view()->setCurrentIndex(
                    book->grdMain->model()->indexOfQueryRow(row));
                break;
            }
        }
        if (currentOid() != oid)
            QTest::qFail("item not listed", __FILE__, __LINE__);
    }
    qint64 currentOid() {
        return book->ADOQueryMain.fieldByName(QStringLiteral("oid")).asInteger();
    }
    QString current(const QString& column) {
        return book->ADOQueryMain.fieldByName(column).asString();
    }
    QList<qint64> listed() const {
        const platform::Query& q = book->ADOQueryMain;
        QList<qint64> oids;
        for (int row = 0; q.active() && row < q.recordCount(); ++row)
            oids.append(q.text(row, q.fieldIndex(QStringLiteral("oid"))).toLongLong());
        return oids;
    }

    Data data;
    testsupport::ScriptedUi ui;
    std::unique_ptr<Book> book;
    qint64 sanguo, honglou, shuihu, xiyou;
    qint64 sanguoLending, shuihuLending;
};

} // namespace catalogue
