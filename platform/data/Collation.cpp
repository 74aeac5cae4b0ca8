#include "platform/data/Collation.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <array>

namespace platform {

namespace {

// Ranks of the ASCII characters in the collator's order: blanks and punctuation first (by
// code), then digits, then letters with upper and lower case on the same primary rank.
struct AsciiRanks {
    std::array<unsigned char, 128> primary{};
    AsciiRanks() {
        int rank = 1;
        for (int c = 0; c < 128; ++c)
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                primary[size_t(c)] = static_cast<unsigned char>(rank++);
        for (int c = '0'; c <= '9'; ++c)
            primary[size_t(c)] = static_cast<unsigned char>(rank++);
        for (int c = 'a'; c <= 'z'; ++c) {
            primary[size_t(c)] = static_cast<unsigned char>(rank);
            primary[size_t(c - 'a' + 'A')] = static_cast<unsigned char>(rank++);
        }
    }
};

const AsciiRanks& ranks() {
    static const AsciiRanks table;
    return table;
}

template <typename Char> bool allAscii(const Char* text, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i)
        if (static_cast<unsigned>(text[i]) >= 0x80)
            return false;
    return true;
}

// Primary rank first, then the shorter text, then lower case before upper case, as the
// collator does for letters.
template <typename Char>
int compareAscii(const Char* a, qsizetype aLength, const Char* b, qsizetype bLength) {
    const auto& rank = ranks().primary;
    const qsizetype common = std::min(aLength, bLength);
    for (qsizetype i = 0; i < common; ++i) {
        const unsigned x = static_cast<unsigned>(a[i]), y = static_cast<unsigned>(b[i]);
        if (rank[x] != rank[y])
            return rank[x] < rank[y] ? -1 : 1;
    }
    if (aLength != bLength)
        return aLength < bLength ? -1 : 1;
    for (qsizetype i = 0; i < common; ++i) {
        const unsigned x = static_cast<unsigned>(a[i]), y = static_cast<unsigned>(b[i]);
        if (x != y) // same letter in another case: lower case ('a' > 'A' in ASCII) first
            return x > y ? -1 : 1;
    }
    return 0;
}

int collatorCompare(QStringView a, QStringView b) {
    // One collator per thread: QCollator is not safe to share between threads.
    thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    const int result = collator.compare(a, b);
    if (result != 0)
        return result < 0 ? -1 : 1;
    // Equal to the collator (case, width): lower case first, then by code so only equal
    // texts tie.
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0 ? -1 : 1;
    const int exact = a.compare(b, Qt::CaseSensitive);
    return exact == 0 ? 0 : (exact > 0 ? -1 : 1);
}

} // namespace

int pinyinCompare(QStringView a, QStringView b) {
    if (allAscii(a.utf16(), a.size()) && allAscii(b.utf16(), b.size()))
        return compareAscii(a.utf16(), a.size(), b.utf16(), b.size());
    return collatorCompare(a, b);
}

int pinyinCompareUtf8(QByteArrayView a, QByteArrayView b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a.data());
    const auto* y = reinterpret_cast<const unsigned char*>(b.data());
    if (allAscii(x, a.size()) && allAscii(y, b.size()))
        return compareAscii(x, a.size(), y, b.size());
    return collatorCompare(QString::fromUtf8(a), QString::fromUtf8(b));
}

} // namespace platform
