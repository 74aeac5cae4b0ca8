// The demo data: repeatable for a seed, realistic, and keeping the lending invariant that the
// program keeps between items and their lendings.
#include "tools/DemoData.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;
using tools::DemoData;
using tools::DemoLending;
using tools::DemoOptions;

// Registers DemoOptions so it can be the column type of keepsTheLendingInvariant_data.
Q_DECLARE_METATYPE(DemoOptions)

namespace {

// A fixed day, so that generation and the overdue checks do not depend on the clock.
const QDate Today(2026, 3, 15);

QString optionalText(const std::optional<QString>& text) {
    // Quotes a present text so that an empty one ('') stays distinct from an absent one (null).
    return text ? u"'%1'"_s.arg(*text) : u"null"_s;
}

// Every field of every row, for comparing two generations.
QStringList describe(const DemoData& data) {
    // One line per row, with fields joined by '|': people, then items, then lendings. Equal lists
    // mean the two generations match field for field.
    QStringList lines;
    for (const auto& p : data.people)
        lines << QStringList{QString::number(p.oid), p.name, p.pinyin}.join(u'|');
    for (const auto& i : data.items)
        lines << QStringList{QString::number(i.oid),
                             i.number,
                             i.title,
                             i.pinyin,
                             QString::number(i.days),
                             i.remark,
                             optionalText(i.borrower),
                             i.lentOn.toString(Qt::ISODate),
                             QString::number(i.status)}
                     .join(u'|');
    for (const auto& l : data.lendings)
        lines << QStringList{QString::number(l.oid),
                             QString::number(l.itemOid),
                             l.borrower,
                             l.from.toString(Qt::ISODate),
                             l.due.toString(Qt::ISODate),
                             l.back.toString(Qt::ISODate),
                             l.lendNote,
                             optionalText(l.returnNote),
                             l.lentAt.toString(Qt::ISODate),
                             l.returnedAt.toString(Qt::ISODate)}
                     .join(u'|');
    return lines;
}

bool allChinese(const QString& text) {
    // True only for a non-empty text made entirely of characters from U+4E00 to U+9FFF. A Latin
    // letter, a digit or a space makes it false.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
    });
}

bool isOverdue(const DemoLending& l) {
    // A lending is overdue when it is open, has a due date, and that date is before Today. An open
    // lending without a due date is never overdue.
    return !l.back.isValid() && l.due.isValid() && l.due < Today;
}

} // namespace

class TestDemoData : public QObject {
    Q_OBJECT

private slots:
    void sameSeedGivesSameData();
    void keepsTheLendingInvariant_data();
    void keepsTheLendingInvariant();
    void defaultsGiveAMixOfLendings();
    void namesAndNumbersLookReal();
};

void TestDemoData::sameSeedGivesSameData() {
    // Two generations from the same options and day must match in every field. A third, differing
    // only in its seed, must differ somewhere.
    const DemoOptions options{30, 10, 80, 5};
    const QStringList first = describe(tools::generateDemoData(options, Today));
    QCOMPARE(describe(tools::generateDemoData(options, Today)), first);

    DemoOptions otherSeed = options;
    otherSeed.seed = 6;
    QVERIFY(describe(tools::generateDemoData(otherSeed, Today)) != first);
}

void TestDemoData::keepsTheLendingInvariant_data() {
    QTest::addColumn<DemoOptions>("options");
    QTest::newRow("defaults") << DemoOptions{};
    // The fields run items, people, lendings, seed. Here 2 items share 730 lendings. Since at most
    // one lending of an item can begin per day, each item needs about 365 starts within the 732
    // days from Today-731 to Today.
    QTest::newRow("every item as full as it may be") << DemoOptions{2, 4, 730, 3};
    QTest::newRow("one item, one person") << DemoOptions{1, 1, 200, 9};
    QTest::newRow("many items, few lendings") << DemoOptions{500, 20, 40, 2};
    // Items and people but no lendings, so every item must come out as never lent.
    QTest::newRow("no lendings") << DemoOptions{10, 5, 0, 1};
    // Without people no lending could have a borrower, so no lendings are asked for.
    QTest::newRow("no people") << DemoOptions{5, 0, 0, 1};
}

void TestDemoData::keepsTheLendingInvariant() {
    QFETCH(DemoOptions, options);
    const DemoData data = tools::generateDemoData(options, Today);
    // The counts must be exactly those asked for, even in the extreme rows above.
    QCOMPARE(int(data.people.size()), options.people);
    QCOMPARE(int(data.items.size()), options.items);
    QCOMPARE(int(data.lendings.size()), options.lendings);

    QSet<QString> names;
    for (const auto& p : data.people)
        names.insert(p.name);

    std::map<qint64, std::vector<const DemoLending*>> byItem;
    for (std::size_t i = 0; i < data.lendings.size(); ++i) {
        const DemoLending& l = data.lendings[i];
        const QString which = u"lending %1"_s.arg(l.oid);
        // Keys rise with the time the lendings were entered.
        QCOMPARE(l.oid, qint64(i) + 1);
        if (i > 0)
            QVERIFY2(data.lendings[i - 1].lentAt <= l.lentAt, qPrintable(which));
        QVERIFY2(l.itemOid >= 1 && l.itemOid <= options.items, qPrintable(which));
        QVERIFY2(names.contains(l.borrower), qPrintable(which));
        // Every lending begins within the two years ending at Today, and its lentAt falls on that
        // same day.
        QVERIFY2(l.from >= Today.addDays(-731) && l.from <= Today, qPrintable(which));
        QCOMPARE(l.lentAt.date(), l.from);
        QVERIFY2(!l.due.isValid() || l.due >= l.from, qPrintable(which));
        // A returned lending has a return note and a return time on its back day, later than its
        // lend time. An open lending has neither.
        if (l.back.isValid()) {
            QVERIFY2(l.back >= l.from && l.back <= Today, qPrintable(which));
            QVERIFY2(l.returnNote.has_value(), qPrintable(which));
            QCOMPARE(l.returnedAt.date(), l.back);
            QVERIFY2(l.returnedAt > l.lentAt, qPrintable(which));
        } else {
            QVERIFY2(!l.returnNote && !l.returnedAt.isValid(), qPrintable(which));
        }
        // The pointers into data.lendings stay valid because the vector is not changed afterwards.
        byItem[l.itemOid].push_back(&l);
    }

    for (const auto& item : data.items) {
        const QString which = u"item %1"_s.arg(item.oid);
        // operator[] yields an empty list for an item that was never lent, and such an item takes
        // the else branch below.
        auto lendings = byItem[item.oid];
        std::sort(lendings.begin(), lendings.end(),
                  [](const DemoLending* a, const DemoLending* b) { return a->from < b->from; });
        // One after another: each is returned before the next begins, so only the last can
        // be open.
        for (std::size_t i = 1; i < lendings.size(); ++i) {
            // Once sorted by start date, each lending must be back strictly before the next one
            // begins. For example, if one comes back on 2026-01-10, the next can start on
            // 2026-01-11 at the earliest.
            QVERIFY2(lendings[i - 1]->back.isValid(), qPrintable(which));
            QVERIFY2(lendings[i]->from > lendings[i - 1]->back, qPrintable(which));
        }
        const DemoLending* open =
            !lendings.empty() && !lendings.back()->back.isValid() ? lendings.back() : nullptr;
        if (open) {
            // The item mirrors its open lending: the same borrower, and a lentOn equal to the
            // lending's start.
            QVERIFY2(item.borrower && *item.borrower == open->borrower, qPrintable(which));
            QCOMPARE(item.lentOn, open->from);
        } else {
            // Returned items keep an empty borrower, items never lent none at all.
            QCOMPARE(item.borrower.has_value(), !lendings.empty());
            QVERIFY2(!item.borrower || item.borrower->isEmpty(), qPrintable(which));
            QVERIFY2(!item.lentOn.isValid(), qPrintable(which));
        }
    }
}

void TestDemoData::defaultsGiveAMixOfLendings() {
    const DemoData data = tools::generateDemoData(DemoOptions{}, Today);
    const auto count = [&](auto predicate) {
        return std::count_if(data.lendings.begin(), data.lendings.end(), predicate);
    };
    const auto returned = count([](const DemoLending& l) { return l.back.isValid(); });
    const auto open = qint64(data.lendings.size()) - returned;
    const auto overdue = count(isOverdue);
    // returned > 5 × open means more than five in six are returned. Of 120 lendings, at most 19
    // may be open, because 101 > 95 holds but 100 > 100 does not.
    QVERIFY2(returned > open * 5, "most lendings are returned");
    // Both kinds of open lending must occur: some overdue and some still within their time.
    QVERIFY(overdue > 0);
    QVERIFY(open - overdue > 0);
    // Spread over about two years.
    const auto oldest = std::min_element(
        data.lendings.begin(), data.lendings.end(),
        [](const DemoLending& a, const DemoLending& b) { return a.from < b.from; });
    // The oldest start must lie more than 600 days back, close to the 731-day limit.
    QVERIFY(oldest->from < Today.addDays(-600));

    QSet<int> days;
    for (const auto& item : data.items)
        days.insert(item.days);
    // Loan periods take exactly these three values, and each one is used by some item.
    QCOMPARE(days, (QSet<int>{0, 14, 30}));
    // At least one item was never lent and so keeps no borrower at all.
    QVERIFY(std::any_of(data.items.begin(), data.items.end(),
                        [](const auto& item) { return !item.borrower; }));
}

void TestDemoData::namesAndNumbersLookReal() {
    // 300 items, 100 people, no lendings and seed 4: enough rows to test the formats and the
    // uniqueness of numbers.
    const DemoData data = tools::generateDemoData(DemoOptions{300, 100, 0, 4}, Today);
    const QRegularExpression personPinyin(u"^[a-z]+ [a-z]+$"_s);
    for (const auto& p : data.people) {
        // Person names are two to four such characters, and their pinyin is two lowercase words
        // separated by one space.
        QVERIFY2(allChinese(p.name) && p.name.size() >= 2 && p.name.size() <= 4,
                 qPrintable(p.name));
        QVERIFY2(personPinyin.match(p.pinyin).hasMatch(), qPrintable(p.pinyin));
    }
    // Item numbers are one capital letter and five digits, such as A00042. No two items may share
    // a number, so the set must be as large as the list.
    const QRegularExpression itemNumber(u"^[A-Z][0-9]{5}$"_s);
    const QRegularExpression titlePinyin(u"^[a-z]+( [a-z]+)+$"_s);
    QSet<QString> numbers;
    for (const auto& item : data.items) {
        QVERIFY2(itemNumber.match(item.number).hasMatch(), qPrintable(item.number));
        numbers.insert(item.number);
        QVERIFY2(allChinese(item.title), qPrintable(item.title));
        // Title pinyin has two or more lowercase words.
        QVERIFY2(titlePinyin.match(item.pinyin).hasMatch(), qPrintable(item.pinyin));
        QVERIFY(item.status == 1 || item.status == 2);
    }
    QCOMPARE(numbers.size(), qsizetype(data.items.size()));
}

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
