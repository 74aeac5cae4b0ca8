#pragma once

#include "framework/DataModule.h"
#include "platform/data/Database.h"
#include "platform/gui/Ui.h"
#include "platform/os/Clock.h"
#include "schema/DataFile.h"
#include "schema/Schema.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// A data module over a fresh database file with the program's schema, the item kind given, and
// a fixed clock at 1 March 2024, 09:30:15. Items and people are added by the tests themselves.
namespace catalogue {

inline QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

class Data : public framework::DataModule {
public:
    // serverUrl: an empty database on a server to work on instead of a new file.
    explicit Data(const QString& itemKind = QStringLiteral("图书"), const QString& serverUrl = {})
        : url(serverUrl) {
        if (url.isEmpty()) {
            ADOConnectionMain.setConnectionString(schema::connectionString(path()));
            ADOConnectionMain.create();
            ADOConnectionMain.executeNative(QStringLiteral("pragma synchronous = off"));
        } else {
            ADOConnectionMain.setConnectionString(url);
            ADOConnectionMain.open();
        }
        schema::createSchema(ADOConnectionMain, schema::defaultCompanyName(), itemKind);
        ItemKind = itemKind;
        platform::setApplicationTitle(itemKind + QStringLiteral("借还管理"));
        platform::setClock(&clock);
    }
    ~Data() override {
        platform::setClock(nullptr);
        ADOQueryShare.close();
        ADOConnectionMain.close(); // before the folder goes
    }

    QString path() const { return folder.path(QStringLiteral("tolvane.dll")); }
    // What a second copy of the program opens: the file, or the server's address.
    QString target() const { return url.isEmpty() ? path() : url; }

    void exec(const QString& sql) { ADOConnectionMain.executeNative(sql); }
    QVariant value(const QString& sql) const { return ADOConnectionMain.nativeValue(sql); }
    qint64 count(const QString& tableAndWhere) const {
        return value(QStringLiteral("select count(*) from ") + tableAndWhere).toLongLong();
    }

    // A new item; a null days stays null. Returns its key.
    qint64 addItem(const QString& ono, const QString& onm, const QVariant& days = 7,
                   const QString& py = QString()) {
        platform::Query q(&ADOConnectionMain);
        q.setSql(QStringLiteral("select * from base_book where oid = 0"));
        q.open();
        q.append();
        q.fieldByName(QStringLiteral("ono")).setAsString(ono);
        q.fieldByName(QStringLiteral("onm")).setAsString(onm);
        q.fieldByName(QStringLiteral("py")).setAsString(py);
        if (days.isNull())
            q.fieldByName(QStringLiteral("days")).setNull();
        else
            q.fieldByName(QStringLiteral("days")).setAsInteger(days.toLongLong());
        q.post();
        return q.fieldByName(QStringLiteral("oid")).asInteger();
    }
    void addPerson(const QString& usr, const QString& py = QString()) {
        platform::Query q(&ADOConnectionMain);
        q.setSql(QStringLiteral("select * from base_usr where oid = 0"));
        q.open();
        q.append();
        q.fieldByName(QStringLiteral("usr")).setAsString(usr);
        q.fieldByName(QStringLiteral("py")).setAsString(py);
        q.post();
    }
    // Marks the item lent and adds its open lending, as a lend-out would have.
    qint64 lendDirectly(qint64 item, const QString& usr, const QDateTime& from) {
        setItem(item, usr, from);
        platform::Query q(&ADOConnectionMain);
        q.setSql(QStringLiteral("select * from bill_lend where oid = 0"));
        q.open();
        q.append();
        q.fieldByName(QStringLiteral("bookid")).setAsInteger(item);
        q.fieldByName(QStringLiteral("usr")).setAsString(usr);
        q.fieldByName(QStringLiteral("fromdt")).setAsDateTime(from);
        q.fieldByName(QStringLiteral("todt")).setAsDateTime(from.addDays(7));
        q.fieldByName(QStringLiteral("rem1")).setAsString(QStringLiteral("借出"));
        q.fieldByName(QStringLiteral("odt1")).setAsDateTime(from);
        q.post();
        return q.fieldByName(QStringLiteral("oid")).asInteger();
    }
    // The item's borrower and lend date only; an empty usr with an invalid date marks it free.
    void setItem(qint64 item, const QString& usr, const QDateTime& from) {
        platform::Query q(&ADOConnectionMain);
        q.setSql(QStringLiteral("select * from base_book where oid = %1").arg(item));
        q.open();
        q.edit();
        q.fieldByName(QStringLiteral("usr")).setAsString(usr);
        q.fieldByName(QStringLiteral("fromdt")).setAsDateTime(from);
        q.post();
    }

    // One column of a row read back through the program's own query: "<null>" for null,
    // "<no row>" when the row is missing; dates as yyyy-MM-dd HH:mm:ss.
    QString cell(const QString& table, qint64 oid, const QString& column) {
        platform::Query q(&ADOConnectionMain);
        q.setSql(QStringLiteral("select * from %1 where oid = %2").arg(table).arg(oid));
        q.open();
        if (q.recordCount() == 0)
            return QStringLiteral("<no row>");
        const platform::Field f = q.fieldByName(column);
        if (f.isNull())
            return QStringLiteral("<null>");
        if (f.kind() == platform::FieldKind::DateTime)
            return f.asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return f.asString();
    }
    // The engine's own kind of a stored value: "null", "text", "integer", "real".
    QString storedType(const QString& table, qint64 oid, const QString& column) const {
        return value(QStringLiteral("select typeof(%1) from %2 where oid = %3")
                         .arg(column, table)
                         .arg(oid))
            .toString();
    }
    qint64 lastLending() const {
        return value(QStringLiteral("select max(oid) from bill_lend")).toLongLong();
    }

    // The lending invariant: an item's usr is set exactly while one open lending of it exists,
    // and a lent item's usr and fromdt mirror that lending's, a free item has no fromdt. Lists
    // the items that break it; empty when all keep it.
    QStringList invariantBreaches() const {
        QStringList breaches;
        const qint64 items = count(QStringLiteral("base_book"));
        for (qint64 row = 0; row < items; ++row) {
            const qint64 oid =
                value(QStringLiteral("select oid from base_book order by oid limit 1 offset %1")
                          .arg(row))
                    .toLongLong();
            const auto item = [oid](const QString& column) {
                return QStringLiteral("(select %1 from base_book where oid = %2)")
                    .arg(column)
                    .arg(oid);
            };
            const QString open =
                QStringLiteral("bill_lend where backdt is null and bookid = %1").arg(oid);
            const bool lent =
                count(QStringLiteral("base_book where oid = %1 and usr <> ''").arg(oid)) == 1;
            const qint64 opened = count(open);
            const qint64 mirrored =
                count(open + QStringLiteral(" and usr = ") + item(QStringLiteral("usr")) +
                      QStringLiteral(" and fromdt = ") + item(QStringLiteral("fromdt")));
            const bool noDate =
                count(QStringLiteral("base_book where oid = %1 and fromdt is null").arg(oid)) == 1;
            if (lent ? (opened != 1 || mirrored != 1) : (opened != 0 || !noDate))
                breaches.append(QStringLiteral("item %1: lent %2, %3 open lendings, %4 mirrored")
                                    .arg(oid)
                                    .arg(lent)
                                    .arg(opened)
                                    .arg(mirrored));
        }
        return breaches;
    }

    testsupport::TempFolder folder;
    const QString url;
    platform::FixedClock clock{at(2024, 3, 1, 9, 30, 15)};
};

} // namespace catalogue
