#pragma once

#include "platform/data/Database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace tools {

// Lendings of one item follow one another over two years of history, at most one every
// two days.
constexpr int MaxDemoLendingsPerItem = 365;

struct DemoOptions {
    int items = 200;
    int people = 50;
    int lendings = 600;
    quint32 seed = 1;
};

struct DemoPerson {
    qint64 oid = 0;
    QString name;
    QString pinyin;
};

struct DemoItem {
    qint64 oid = 0;
    QString number;
    QString title;
    QString pinyin;
    int days = 0;
    QString remark;
    // nullopt: never lent; empty: returned; a name: lent to that person since lentOn.
    std::optional<QString> borrower;
    QDate lentOn; // invalid unless lent
    int status = 1;
};

struct DemoLending {
    qint64 oid = 0;
    qint64 itemOid = 0;
    QString borrower;
    QDate from;
    QDate due;  // invalid: no latest return date
    QDate back; // invalid: not returned yet
    QString lendNote;
    std::optional<QString> returnNote; // set when returned
    QDateTime lentAt;
    QDateTime returnedAt; // invalid unless returned
};

struct DemoData {
    std::vector<DemoPerson> people;
    std::vector<DemoItem> items;
    std::vector<DemoLending> lendings; // in the order they were entered, oid ascending
};

// Chinese people and items, and lendings over the two years up to today: most returned, some
// open, some of the open ones overdue. Each item's lendings follow one another without
// overlapping, only an item's last lending can be open, and an item names its borrower and
// lend date exactly while it is open. The same options and today give the same data.
// Lendings need at least one item and one person; without them none are made, and no more
// than MaxDemoLendingsPerItem per item are made.
DemoData generateDemoData(const DemoOptions& options, QDate today);

// Appends the rows to an open database that holds the schema.
void writeDemoData(platform::Connection& connection, const DemoData& data);

} // namespace tools
