#include "DemoData.h"

#include "DemoWords.h"

#include <algorithm>
#include <random>
#include <span>

using namespace Qt::StringLiterals;

namespace tools {

namespace {

constexpr int HistoryDays = 730;   // lendings spread over about two years up to today
constexpr int RecentDays = 60;     // an open lending began at most this long ago
constexpr double OpenShare = 0.15; // items whose last lending is still open
constexpr int NumbersPerLetter = 99999;

// Draws from a seeded engine with arithmetic of our own, so a seed gives the same data with
// any standard library.
class Random {
public:
    explicit Random(quint32 seed) : engine_(seed) {}

    int below(qint64 n) { return n <= 0 ? 0 : int(engine_() % quint64(n)); }
    double unit() { return double(engine_()) / 4294967296.0; }
    bool chance(double p) { return unit() < p; }
    template <typename T> const T& pick(std::span<const T> list) {
        return list[below(qint64(list.size()))];
    }

private:
    std::mt19937 engine_;
};

QString hanzi(std::u16string_view text) {
    return QStringView(text).toString();
}
QString latin(std::string_view text) {
    return QString::fromLatin1(text.data(), text.size());
}

QTime officeTime(Random& random) {
    return QTime(8 + random.below(10), random.below(60), random.below(60));
}

DemoPerson makePerson(Random& random, qint64 oid) {
    const auto& surname = random.pick(demowords::surnames());
    QString name = hanzi(surname.hanzi);
    QString given;
    const int length = random.chance(0.7) ? 2 : 1;
    for (int i = 0; i < length; ++i) {
        const auto& character = random.pick(demowords::givenNameCharacters());
        name += hanzi(character.hanzi);
        given += latin(character.pinyin);
    }
    return {oid, name, latin(surname.pinyin) + u' ' + given};
}

DemoItem makeItem(Random& random, int index) {
    DemoItem item;
    item.oid = index + 1;
    item.number = QChar(u'A' + index / NumbersPerLetter) +
                  u"%1"_s.arg(index % NumbersPerLetter + 1, 5, 10, QChar(u'0'));

    QStringList title;
    QStringList pinyin;
    auto add = [&](const demowords::Word& word) {
        title << hanzi(word.hanzi);
        pinyin << latin(word.pinyin);
    };
    if (random.chance(0.5))
        add(random.pick(demowords::titlePrefixes()));
    add(random.pick(demowords::titleSubjects()));
    add(random.pick(demowords::titleSuffixes()));
    item.title = title.join(QString());
    item.pinyin = pinyin.join(u' ');

    const double period = random.unit();
    item.days = period < 0.45 ? 30 : period < 0.85 ? 14 : 0;
    item.remark = random.chance(0.4) ? hanzi(random.pick(demowords::itemRemarks())) : u""_s;
    item.status = random.chance(0.03) ? 2 : 1;
    return item;
}

// How many lendings each item gets: a few items are popular, many are lent rarely or never.
// An item that is full passes its draw on to the next one.
std::vector<int> lendingsPerItem(Random& random, int items, int lendings) {
    std::vector<int> counts(items, 0);
    if (items == 0)
        return counts;
    std::vector<double> cumulative(items);
    double total = 0;
    for (int i = 0; i < items; ++i) {
        const double u = random.unit();
        total += 0.02 + u * u * u;
        cumulative[i] = total;
    }
    for (int n = 0; n < lendings; ++n) {
        const auto at =
            std::upper_bound(cumulative.begin(), cumulative.end(), random.unit() * total);
        auto i = std::size_t(std::min<qint64>(at - cumulative.begin(), items - 1));
        while (counts[i] >= MaxDemoLendingsPerItem)
            i = (i + 1) % counts.size();
        ++counts[i];
    }
    return counts;
}

QDate dueDate(Random& random, QDate from, int days) {
    if (days > 0)
        return from.addDays(days);
    // Without a loan period the user sometimes still sets a latest return date.
    return random.chance(0.3) ? from.addDays(30) : QDate();
}

// Lays an item's lendings one after another over the history: lending j lies within the
// j-th of `count` equal stretches (at least two days each), starting in the stretch's first
// half and returned before the next stretch begins, so each lending starts on a later day
// than the one before was returned. Only the last one may still be open; it began within the
// recent days, so depending on its due date it is overdue or not.
void layOutLendings(Random& random, DemoItem& item, int count,
                    const std::vector<DemoPerson>& people, QDate today,
                    std::vector<DemoLending>& out) {
    if (count == 0)
        return;
    const QDate start = today.addDays(-HistoryDays);
    const bool lastOpen = random.chance(OpenShare);
    for (int j = 0; j < count; ++j) {
        const qint64 stretchStart = qint64(j) * HistoryDays / count;
        const qint64 stretchEnd = qint64(j + 1) * HistoryDays / count;
        const bool open = lastOpen && j == count - 1;

        DemoLending lending;
        lending.itemOid = item.oid;
        lending.borrower = people[random.below(qint64(people.size()))].name;
        if (open)
            lending.from = today.addDays(
                -random.below(std::min<qint64>(stretchEnd - stretchStart, RecentDays) + 1));
        else
            lending.from =
                start.addDays(stretchStart + random.below((stretchEnd - stretchStart) / 2 + 1));
        lending.due = dueDate(random, lending.from, item.days);
        lending.lendNote = random.chance(0.3) ? hanzi(random.pick(demowords::lendNotes())) : u""_s;
        const QTime lentTime = officeTime(random);
        lending.lentAt = QDateTime(lending.from, lentTime);

        if (!open) {
            const int loan = item.days > 0 ? item.days : 14;
            // Most come back within the loan period, some late.
            const int kept =
                random.chance(0.8) ? 1 + random.below(loan) : loan + 1 + random.below(loan);
            // Back before the stretch ends, so the next lending begins on a later day.
            lending.back = std::min(lending.from.addDays(kept), start.addDays(stretchEnd - 1));
            lending.returnNote =
                random.chance(0.4) ? hanzi(random.pick(demowords::returnNotes())) : u""_s;
            QTime returnTime = officeTime(random);
            // A return on the day of lending is entered after the lending.
            if (lending.back == lending.from && returnTime <= lentTime)
                returnTime = lentTime.addSecs(60);
            lending.returnedAt = QDateTime(lending.back, returnTime);
        }
        out.push_back(std::move(lending));
    }

    // A return leaves an empty borrower behind; only an open lending names one.
    if (lastOpen) {
        item.borrower = out.back().borrower;
        item.lentOn = out.back().from;
    } else {
        item.borrower = u""_s;
    }
}

QVariant orNull(QDate date) {
    return date.isValid() ? QVariant(date) : QVariant();
}
QVariant orNull(const QDateTime& at) {
    return at.isValid() ? QVariant(at) : QVariant();
}
QVariant orNull(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

} // namespace

DemoData generateDemoData(const DemoOptions& options, QDate today) {
    Random random(options.seed);
    DemoData data;

    for (int i = 0; i < options.people; ++i)
        data.people.push_back(makePerson(random, i + 1));
    for (int i = 0; i < options.items; ++i)
        data.items.push_back(makeItem(random, i));
    if (data.people.empty())
        return data;

    const int lendings =
        int(std::min<qint64>(options.lendings, qint64(options.items) * MaxDemoLendingsPerItem));
    const std::vector<int> counts = lendingsPerItem(random, options.items, lendings);
    for (int i = 0; i < options.items; ++i)
        layOutLendings(random, data.items[i], counts[i], data.people, today, data.lendings);

    // Lendings were entered in time order, so their keys rise with the time of entry. Sorted
    // by plain numbers: comparing local date-times converts each one, which is slow.
    std::vector<std::pair<qint64, std::size_t>> order;
    order.reserve(data.lendings.size());
    for (std::size_t i = 0; i < data.lendings.size(); ++i) {
        const DemoLending& l = data.lendings[i];
        order.emplace_back(l.from.toJulianDay() * 86400000 + l.lentAt.time().msecsSinceStartOfDay(),
                           i);
    }
    std::sort(order.begin(), order.end());
    std::vector<DemoLending> sorted;
    sorted.reserve(order.size());
    for (const auto& entry : order) {
        sorted.push_back(std::move(data.lendings[entry.second]));
        sorted.back().oid = qint64(sorted.size());
    }
    data.lendings = std::move(sorted);
    return data;
}

void writeDemoData(platform::Connection& connection, const DemoData& data) {
    platform::BulkInsert people(connection, u"base_usr"_s, {u"oid"_s, u"usr"_s, u"py"_s});
    for (const auto& person : data.people)
        people.add({person.oid, person.name, person.pinyin});

    platform::BulkInsert items(connection, u"base_book"_s,
                               {u"oid"_s, u"ono"_s, u"onm"_s, u"py"_s, u"days"_s, u"remark"_s,
                                u"usr"_s, u"fromdt"_s, u"status"_s});
    for (const auto& item : data.items)
        items.add({item.oid, item.number, item.title, item.pinyin, item.days, item.remark,
                   orNull(item.borrower), orNull(item.lentOn), item.status});

    platform::BulkInsert lendings(connection, u"bill_lend"_s,
                                  {u"oid"_s, u"bookid"_s, u"usr"_s, u"fromdt"_s, u"todt"_s,
                                   u"backdt"_s, u"rem1"_s, u"rem2"_s, u"odt1"_s, u"odt2"_s});
    for (const auto& l : data.lendings)
        lendings.add({l.oid, l.itemOid, l.borrower, l.from, orNull(l.due), orNull(l.back),
                      l.lendNote, orNull(l.returnNote), l.lentAt, orNull(l.returnedAt)});
}

} // namespace tools
