// The borrower lists' statement and rows: the 200-person cap in name order, the quick filter on
// name or pinyin, and a quote in the quick filter searched for, not ending the literal.

#include "CatalogueFixture.h"
#include "lending/BorrowerList.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Each _data slot feeds its rows to the slot of the same name, which runs once per row.
class TestBorrowerList : public QObject {
    Q_OBJECT
private slots:
    void statement_data();
    void statement();
    void rows_data();
    void rows();
    void capAt200InNameOrder();
};

void TestBorrowerList::statement_data() {
    QTest::addColumn<QString>("quick");
    QTest::addColumn<QString>("sql");
    QTest::newRow("no filter") << QString()
                               << u"select top 200 * from base_usr where 1=1 order by usr"_s;
    QTest::newRow("ab") << u"ab"_s
                        << u"select top 200 * from base_usr where 1=1 and usr like '%ab%' or "
                           u"py like '%ab%' order by usr"_s;
    // The quote in O'B is doubled to O''B inside each literal, so it is searched for rather than
    // closing the string.
    QTest::newRow("a quote is doubled")
        << u"O'B"_s
        << u"select top 200 * from base_usr where 1=1 and usr like '%O''B%' or "
           u"py like '%O''B%' order by usr"_s;
}

void TestBorrowerList::statement() {
    QFETCH(QString, quick);
    QFETCH(QString, sql);
    // The whole statement is compared as text, spaces included.
    QCOMPARE(lending::borrowerStatement(quick), sql);
}

void TestBorrowerList::rows_data() {
    QTest::addColumn<QString>("quick");
    QTest::addColumn<QStringList>("names");
    // People are added as 李四, 张三, O'Brien, 张小三, so this expected order can only come from the
    // statement's "order by usr", not from insertion.
    QTest::newRow("everyone, by name")
        << QString() << QStringList{u"李四"_s, u"张三"_s, u"张小三"_s, u"O'Brien"_s};
    QTest::newRow("part of a name") << u"三"_s << QStringList{u"张三"_s, u"张小三"_s};
    // "lis" appears only in the pinyin lisi, so this row checks the py branch.
    QTest::newRow("part of the pinyin") << u"lis"_s << QStringList{u"李四"_s};
    QTest::newRow("a quote") << u"'"_s << QStringList{u"O'Brien"_s};
    QTest::newRow("nobody") << u"zz"_s << QStringList{};
}

void TestBorrowerList::rows() {
    QFETCH(QString, quick);
    QFETCH(QStringList, names);
    // A fresh Data for each row keeps rows from seeing one another's people.
    catalogue::Data data;
    data.addPerson(u"李四"_s, u"lisi"_s);
    data.addPerson(u"张三"_s, u"zhangsan"_s);
    data.addPerson(u"O'Brien"_s, u"obrien"_s);
    data.addPerson(u"张小三"_s, u"zhangxiaosan"_s);
    QCOMPARE(lending::readBorrowers(data.ADOQueryShare, quick), names);
}

void TestBorrowerList::capAt200InNameOrder() {
    catalogue::Data data;
    // Names are added from 250 down to 1 and zero-padded to three digits, so text order matches
    // number order. The cap must then keep 读者001 to 读者200 by name, not the first 200 added.
    for (int i = 250; i >= 1; --i)
        data.addPerson(u"读者%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"duzhe%1"_s.arg(i));
    const QStringList all = lending::readBorrowers(data.ADOQueryShare, QString());
    QCOMPARE(all.size(), 200);
    QCOMPARE(all.first(), u"读者001"_s);
    QCOMPARE(all.last(), u"读者200"_s);
    // The quick filter reaches the people beyond the cap.
    QCOMPARE(lending::readBorrowers(data.ADOQueryShare, u"读者24"_s),
             QStringList({u"读者240"_s, u"读者241"_s, u"读者242"_s, u"读者243"_s, u"读者244"_s,
                          u"读者245"_s, u"读者246"_s, u"读者247"_s, u"读者248"_s, u"读者249"_s}));
}

QTEST_MAIN(TestBorrowerList)
#include "test_borrowerlist.moc"
