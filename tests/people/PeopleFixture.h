#pragma once

#include "framework/BaseListU.h"
#include "framework/DataModule.h"
#include "platform/data/Database.h"
#include "platform/os/Clock.h"
#include "schema/Schema.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QtTest>

// A data module over a fresh database with the program's schema, for the people and
// lending-record lists. The tests add the people, items and lendings they need.
namespace peoplefixture {

inline QDateTime at(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

class PeopleData : public framework::DataModule {
public:
    explicit PeopleData(const QString& itemKind = schema::defaultItemKind()) {
        ADOConnectionMain.setConnectionString(platform::connectionStringFor(
            folder.path(QStringLiteral("tolvane.dll")), QStringLiteral("Zx#5678")));
        ADOConnectionMain.create();
        // A scratch file: no waiting for the disk.
        ADOConnectionMain.executeNative(QStringLiteral("pragma synchronous = off"));
        schema::createSchema(ADOConnectionMain, schema::defaultCompanyName(), itemKind);
        CompanyName = schema::defaultCompanyName();
        ItemKind = itemKind;
        // Nothing these forms show may follow the time of the run; only the overdue view
        // reads the engine's own today.
        platform::setClock(&clock);
    }
    ~PeopleData() override {
        platform::setClock(nullptr);
        ADOQueryShare.close();
        ADOConnectionMain.close(); // before the folder goes
    }

    void addPerson(int oid, const QString& usr, const QString& py) {
        platform::BulkInsert rows(
            ADOConnectionMain, QStringLiteral("base_usr"),
            {QStringLiteral("oid"), QStringLiteral("usr"), QStringLiteral("py")});
        rows.add({oid, usr, py});
    }
    // An item; `usr` set means it is lent to that name.
    void addItem(int oid, const QString& ono, const QString& onm, const QVariant& usr = {}) {
        platform::BulkInsert rows(ADOConnectionMain, QStringLiteral("base_book"),
                                  {QStringLiteral("oid"), QStringLiteral("ono"),
                                   QStringLiteral("onm"), QStringLiteral("usr")});
        rows.add({oid, ono, onm, usr});
    }
    // A lending; todt and backdt may be null (an invalid QVariant).
    void addLending(int oid, int bookid, const QString& usr, const QDateTime& fromdt,
                    const QVariant& todt, const QVariant& backdt, const QString& rem1 = QString()) {
        platform::BulkInsert rows(ADOConnectionMain, QStringLiteral("bill_lend"),
                                  {QStringLiteral("oid"), QStringLiteral("bookid"),
                                   QStringLiteral("usr"), QStringLiteral("fromdt"),
                                   QStringLiteral("todt"), QStringLiteral("backdt"),
                                   QStringLiteral("rem1"), QStringLiteral("odt1")});
        rows.add({oid, bookid, usr, fromdt, todt, backdt, rem1, fromdt});
    }

    QVariant value(const QString& sql) const { return ADOConnectionMain.nativeValue(sql); }
    void exec(const QString& sql) { ADOConnectionMain.executeNative(sql); }

    platform::FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
    testsupport::TempFolder folder;
};

// Items 17 to 19 and seven lendings; 19 was never lent. Newest first the lendings are
// 6, 7, 5, 4, 3, 2, 1. 张三 has 1 (returned), 5 and 6 (out); 张三丰 only 4; O'Brien only 7.
inline void addLendings(PeopleData& data) {
    data.addItem(17, QStringLiteral("A017"), QStringLiteral("三国演义"), QStringLiteral("张三"));
    data.addItem(18, QStringLiteral("A018"), QStringLiteral("红楼梦"), QStringLiteral("张三"));
    data.addItem(19, QStringLiteral("A019"), QStringLiteral("西游记"));
    const QString zhang = QStringLiteral("张三");
    const QString li = QStringLiteral("李四");
    data.addLending(1, 17, zhang, at(2024, 1, 5, 9), at(2024, 1, 12), at(2024, 1, 10, 15));
    data.addLending(2, 18, li, at(2024, 1, 20, 10), at(2024, 1, 27), at(2024, 1, 31, 18));
    data.addLending(3, 17, li, at(2024, 1, 31, 23, 30), at(2024, 2, 7), at(2024, 2, 6));
    data.addLending(4, 17, QStringLiteral("张三丰"), at(2024, 2, 1), at(2024, 2, 8),
                    at(2024, 2, 8, 12));
    data.addLending(5, 18, zhang, at(2024, 2, 10), at(2024, 2, 17), QVariant());
    data.addLending(6, 17, zhang, at(2024, 3, 1, 8), at(2024, 3, 8), QVariant(),
                    QStringLiteral("第二次借"));
    data.addLending(7, 19, QStringLiteral("O'Brien"), at(2024, 2, 20), at(2024, 2, 27),
                    at(2024, 2, 21));
}

// The keys of the rows a list holds, in the order of its statement.
inline QList<int> listedOids(const framework::TfrmBaseList& form) {
    const platform::Query& q = form.ADOQueryMain;
    QList<int> oids;
    for (int r = 0; q.active() && r < q.recordCount(); ++r)
        oids.append(q.text(r, q.fieldIndex(QStringLiteral("oid"))).toInt());
    return oids;
}

inline int currentOid(framework::TfrmBaseList& form) {
    return int(form.ADOQueryMain.fieldByName(QStringLiteral("oid")).asInteger());
}

// The grid's columns as "field caption width".
inline QStringList gridColumns(const framework::TfrmBaseList& form) {
    QStringList columns;
    for (const platform::GridColumn& c : form.grdMain->columns())
        columns.append(QStringLiteral("%1 %2 %3").arg(c.field, c.caption).arg(c.width));
    return columns;
}

inline void showForm(QWidget& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

} // namespace peoplefixture
