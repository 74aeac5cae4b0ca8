#include "framework/McxDateEdit.h"
#include "framework/TypedDate.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using framework::TMcxDateEdit;

// The date editor: empty or one date, shown as yyyy-MM-dd, typed as people write dates or
// picked, with a change event for every change of the value; a text that is no date is never
// swapped for another date.
class TestMcxDateEdit : public QObject {
    Q_OBJECT

private slots:
    void startsEmpty();
    void setByCodeShowsAndFiresChange();
    void settingTheSameDateFiresNothing();
    void keepsTheTimeOfAStamp();
    void typedForms_data();
    void typedForms();
    void typedText_data();
    void typedText();
    void takeTypedReportsTextThatIsNoDate();
    void pickedFromTheCalendar();
    void readOnlyRefusesTypingAndTheCalendar();
};

void TestMcxDateEdit::startsEmpty() {
    TMcxDateEdit edit;
    QVERIFY(edit.isEmpty());
    QVERIFY(edit.date().isNull());
    QVERIFY(!edit.dateTime().isValid());
    QCOMPARE(edit.text(), QString());
}

void TestMcxDateEdit::setByCodeShowsAndFiresChange() {
    TMcxDateEdit edit;
    QSignalSpy changed(&edit, &TMcxDateEdit::changed);
    edit.setDate(QDate(2024, 3, 1));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(edit.text(), u"2024-03-01"_s);
    QCOMPARE(edit.date(), QDate(2024, 3, 1));
    QVERIFY(!edit.isEmpty());
    edit.clear();
    QCOMPARE(changed.size(), 2);
    QVERIFY(edit.isEmpty());
    QCOMPARE(edit.text(), QString());
}

void TestMcxDateEdit::settingTheSameDateFiresNothing() {
    TMcxDateEdit edit;
    edit.setDate(QDate(2024, 3, 1));
    QSignalSpy changed(&edit, &TMcxDateEdit::changed);
    edit.setDate(QDate(2024, 3, 1));
    edit.clear();
    edit.clear();
    QCOMPARE(changed.size(), 1);
}

void TestMcxDateEdit::keepsTheTimeOfAStamp() {
    TMcxDateEdit edit;
    const QDateTime stamp(QDate(2024, 3, 1), QTime(14, 30, 5));
    edit.setDateTime(stamp);
    QCOMPARE(edit.dateTime(), stamp);
    QCOMPARE(edit.text(), u"2024-03-01"_s);
    // Leaving the box with its own text unchanged keeps the time of day.
    emit edit.editor()->editingFinished();
    QCOMPARE(edit.dateTime(), stamp);
}

void TestMcxDateEdit::typedForms_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date"); // null: no date
    const QDate nov5(2026, 11, 5);
    QTest::newRow("dashes") << u"2026-11-5"_s << nov5;
    QTest::newRow("dashes, leading zero") << u"2026-11-05"_s << nov5;
    QTest::newRow("slashes") << u"2026/11/5"_s << nov5;
    QTest::newRow("slashes, leading zeros") << u"2026/01/05"_s << QDate(2026, 1, 5);
    QTest::newRow("dots") << u"2026.11.5"_s << nov5;
    QTest::newRow("one digit each") << u"2026-1-5"_s << QDate(2026, 1, 5);
    QTest::newRow("eight digits") << u"20261105"_s << nov5;
    QTest::newRow("blanks around") << u" 2026-11-5 "_s << nov5;
    QTest::newRow("leap day") << u"2024-2-29"_s << QDate(2024, 2, 29);
    QTest::newRow("first day taken") << u"1900-01-01"_s << QDate(1900, 1, 1);
    QTest::newRow("last day taken") << u"2999-12-31"_s << QDate(2999, 12, 31);
    QTest::newRow("no 30 February") << u"2026-2-30"_s << QDate();
    QTest::newRow("no leap day") << u"2025-2-29"_s << QDate();
    QTest::newRow("no month 13") << u"2026-13-1"_s << QDate();
    QTest::newRow("no day 0") << u"2026-11-0"_s << QDate();
    QTest::newRow("eight digits, no such day") << u"20261131"_s << QDate();
    QTest::newRow("before 1900") << u"1899-12-31"_s << QDate();
    QTest::newRow("after 2999") << u"3000-01-01"_s << QDate();
    QTest::newRow("year 9999") << u"9999-12-31"_s << QDate();
    QTest::newRow("two-digit year") << u"26-11-5"_s << QDate();
    QTest::newRow("mixed separators") << u"2026-11/5"_s << QDate();
    QTest::newRow("half a date") << u"2026-11"_s << QDate();
    QTest::newRow("trailing separator") << u"2026-11-5-"_s << QDate();
    QTest::newRow("three-digit day") << u"2026-11-005"_s << QDate();
    QTest::newRow("seven digits") << u"2026115"_s << QDate();
    QTest::newRow("with a time") << u"2026-11-05 10:00:00"_s << QDate();
    QTest::newRow("words") << u"abc"_s << QDate();
    QTest::newRow("full-width digits") << u"２０２６-11-5"_s << QDate();
}

void TestMcxDateEdit::typedForms() {
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    const auto parsed = framework::parseTypedDate(typed);
    QCOMPARE(parsed.has_value(), date.isValid());
    if (parsed)
        QCOMPARE(*parsed, date);
}

// Typed into the box and Enter pressed: a date is taken and shown as yyyy-MM-dd; a text that
// is no date stays as typed, and while it stands there is no date (what follows the box, such
// as the latest return date, follows it).
void TestMcxDateEdit::typedText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shownAfterLeaving");
    QTest::newRow("a date") << u"2024-03-05"_s << QDate(2024, 3, 5) << u"2024-03-05"_s;
    QTest::newRow("no leading zeros") << u"2024-3-5"_s << QDate(2024, 3, 5) << u"2024-03-05"_s;
    QTest::newRow("slashes") << u"2024/3/5"_s << QDate(2024, 3, 5) << u"2024-03-05"_s;
    QTest::newRow("dots") << u"2024.03.5"_s << QDate(2024, 3, 5) << u"2024-03-05"_s;
    QTest::newRow("eight digits") << u"20240305"_s << QDate(2024, 3, 5) << u"2024-03-05"_s;
    QTest::newRow("the same day again") << u"2024-1-31"_s << QDate(2024, 1, 31) << u"2024-01-31"_s;
    QTest::newRow("emptied") << QString() << QDate() << QString();
    QTest::newRow("no such day") << u"2024-02-30"_s << QDate() << u"2024-02-30"_s;
    QTest::newRow("not a date") << u"tomorrow"_s << QDate() << u"tomorrow"_s;
    QTest::newRow("partly typed") << u"2024-03"_s << QDate() << u"2024-03"_s;
    QTest::newRow("year past 2999") << u"9999-12-31"_s << QDate() << u"9999-12-31"_s;
}

void TestMcxDateEdit::typedText() {
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(QString, shownAfterLeaving);
    TMcxDateEdit edit;
    edit.setDate(QDate(2024, 1, 31));
    edit.show();
    QSignalSpy changed(&edit, &TMcxDateEdit::changed);
    edit.editor()->setFocus();
    edit.editor()->selectAll();
    if (typed.isEmpty())
        QTest::keyClick(edit.editor(), Qt::Key_Delete);
    else
        QTest::keyClicks(edit.editor(), typed);
    QTest::keyClick(edit.editor(), Qt::Key_Return); // leaves the box as Enter does
    QCOMPARE(edit.date(), date);
    QCOMPARE(edit.text(), shownAfterLeaving);
    QCOMPARE(edit.isEmpty(), date.isNull());
    QCOMPARE(edit.holdsDate(), date.isValid() || typed.isEmpty());
    QVERIFY(!changed.isEmpty()); // every key changed it on the way
}

void TestMcxDateEdit::takeTypedReportsTextThatIsNoDate() {
    TMcxDateEdit edit;
    edit.setHint(u"借出日期"_s);
    edit.setDate(QDate(2024, 1, 31));
    edit.editor()->setText(u"2024-2-30"_s);
    QVERIFY(!edit.holdsDate());
    QVERIFY(!edit.takeTyped());
    QCOMPARE(edit.text(), u"2024-2-30"_s); // never put back to the last date
    QVERIFY(edit.isEmpty());
    QCOMPARE(framework::notADateMessage(edit), u"借出日期不是有效的日期！"_s);
    // Without a hint the box is named by its label.
    TMcxDateEdit filter;
    filter.setAccessibleName(u"借出时间至"_s);
    QCOMPARE(framework::notADateMessage(filter), u"借出时间至不是有效的日期！"_s);
    // A date stored with a year past the boxes' range (written before they kept to it) shows
    // whole and is refused, not cut into another date.
    edit.setDate(QDate(10000, 1, 3));
    QCOMPARE(edit.text(), u"10000-01-03"_s);
    QVERIFY(!edit.takeTyped());
    QCOMPARE(edit.text(), u"10000-01-03"_s);
    // Text set without the user's typing is taken all the same.
    edit.editor()->setText(u"2024.2.9"_s);
    QVERIFY(edit.holdsDate());
    QVERIFY(edit.takeTyped());
    QCOMPARE(edit.date(), QDate(2024, 2, 9));
    QCOMPARE(edit.text(), u"2024-02-09"_s);
}

void TestMcxDateEdit::pickedFromTheCalendar() {
    TMcxDateEdit edit;
    edit.show();
    QSignalSpy changed(&edit, &TMcxDateEdit::changed);
    edit.dropDownButton()->click();
    QVERIFY(edit.calendarPopup() && edit.calendarPopup()->isVisible());
    QCOMPARE(edit.calendar()->selectedDate(), QDate::currentDate()); // empty: opens on today
    emit edit.calendar()->clicked(QDate(2023, 12, 24));
    QVERIFY(!edit.calendarPopup()->isVisible());
    QCOMPARE(edit.text(), u"2023-12-24"_s);
    QCOMPARE(edit.dateTime(), QDateTime(QDate(2023, 12, 24), QTime(0, 0)));
    QCOMPARE(changed.size(), 1);
    // Opened again, it shows the editor's date; Esc closes it and changes nothing.
    QTest::keyClick(edit.editor(), Qt::Key_Down, Qt::AltModifier);
    QVERIFY(edit.calendarPopup()->isVisible());
    QCOMPARE(edit.calendar()->selectedDate(), QDate(2023, 12, 24));
    QTest::keyClick(edit.calendarPopup(), Qt::Key_Escape);
    QVERIFY(!edit.calendarPopup()->isVisible());
    QCOMPARE(changed.size(), 1);
    // The calendar keeps to the days a typed date may have.
    QCOMPARE(edit.calendar()->minimumDate(), QDate(1900, 1, 1));
    QCOMPARE(edit.calendar()->maximumDate(), QDate(2999, 12, 31));
}

void TestMcxDateEdit::readOnlyRefusesTypingAndTheCalendar() {
    TMcxDateEdit edit;
    edit.setDate(QDate(2024, 3, 1));
    edit.setReadOnly(true);
    edit.show();
    QTest::keyClicks(edit.editor(), u"1999"_s);
    edit.showCalendar();
    QCOMPARE(edit.text(), u"2024-03-01"_s);
    QVERIFY(!edit.calendarPopup());
    QVERIFY(!edit.dropDownButton()->isEnabled());
}

QTEST_MAIN(TestMcxDateEdit)
#include "test_mcxdateedit.moc"
