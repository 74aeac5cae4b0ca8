#pragma once

#include <QByteArrayView>
#include <QStringView>

// The order of names as Chinese users know it: Chinese characters by their pinyin, Latin
// letters without regard to case (lower case first among otherwise equal texts), digits as
// digits, and punctuation before both. Every `order by` on a text column and every click on a
// grid header sorts this way, on the file and on the server alike.
namespace platform {

// Negative, zero or positive. Zero only for equal texts, so the order is total and stable.
int pinyinCompare(QStringView a, QStringView b);

// The same order for two UTF-8 texts. Two plain ASCII texts, the common case (item numbers,
// pinyin initials), are compared byte by byte without the collator.
int pinyinCompareUtf8(QByteArrayView a, QByteArrayView b);

} // namespace platform
