// Fuzz target: the date literal parser and the day-number conversion behind every stored date.
//
// For every input: parseDateLiteral returns or gives nullopt, never crashes. A date it accepts
// is written back as exactly the same text, survives the trip through a day number unchanged,
// and is accepted between # signs in a statement, where it turns into that day number. A text
// it refuses is refused there too, with a DialectError.

#include "FuzzInput.h"
#include "platform/data/DateConv.h"
#include "platform/data/DbError.h"
#include "platform/data/SqlDialect.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char* what, const QString& input, const QString& detail = {}) {
    std::fprintf(stderr, "fuzz_dates: %s\n  input: %s\n  detail: %s\n", what,
                 input.toUtf8().toPercentEncoding(" -:#").constData(), detail.toUtf8().constData());
    std::abort();
}

// The statement the dialect builds around a date literal.
QString statementWith(const QString& literal) {
    return u"select * from bill_lend where fromdt >= #"_s + literal + u'#';
}

void checkLiteral(const QString& input) {
    const std::optional<QDateTime> parsed = platform::parseDateLiteral(input);

    if (!input.contains(u'#')) {
        try {
            const platform::TranslatedStatement translated =
                platform::translateStatement(statementWith(input));
            if (!parsed)
                fail("a refused date literal was accepted in a statement", input);
            // The day number in full: whole days bare, a time of day as the exact fraction.
            const double day = platform::toDayNumber(*parsed);
            const QString number = day == std::trunc(day) ? QString::number(qint64(day))
                                                          : QString::number(day, 'g', 17);
            if (!translated.sql.contains(number))
                fail("the statement lost the date's day number", input, translated.sql);
        } catch (const platform::DialectError&) {
            if (parsed)
                fail("an accepted date literal was refused in a statement", input);
        }
    }

    if (!parsed)
        return;
    if (!parsed->isValid())
        fail("an accepted literal gave an invalid date-time", input);
    const QString back = input.size() == 10 ? platform::formatDate(parsed->date())
                                            : platform::formatDateTime(*parsed);
    if (back != input)
        fail("an accepted literal does not read back as typed", input);
    if (platform::fromDayNumber(platform::toDayNumber(*parsed)) != *parsed)
        fail("the day-number round trip changed the date-time", input);
    if (input.size() == 10 &&
        platform::toDayNumber(parsed->date()) != platform::toDayNumber(*parsed))
        fail("a date and its midnight differ as day numbers", input);
}

// The eight bytes of a stored value read back as a day number. Any finite number in the range
// of the years 100 to 9999 reads as a date-time whose day number reads as the same date-time.
void checkDayNumber(const uint8_t* data, size_t size) {
    if (size < sizeof(double))
        return;
    double day = 0;
    std::memcpy(&day, data, sizeof day);
    if (!std::isfinite(day) || day < -657434.0 || day > 2958465.0)
        return;
    const QDateTime once = platform::fromDayNumber(day);
    if (!once.isValid())
        fail("a day number in range gave an invalid date-time", QString::number(day, 'g', 17));
    if (platform::fromDayNumber(platform::toDayNumber(once)) != once)
        fail("a day number's date-time did not survive the round trip",
             QString::number(day, 'g', 17));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkLiteral(fuzzing::textOf(data, size));
    checkDayNumber(data, size);
    return 0;
}
