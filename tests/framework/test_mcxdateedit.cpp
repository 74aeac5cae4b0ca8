#include "framework/McxDateEdit.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using framework::TMcxDateEdit;

// The date editor: empty or one date, shown as yyyy-MM-dd, typed or picked, with a change
// event for every change of the value.
class TestMcxDateEdit : public QObject {
    Q_OBJECT

private slots:
    void startsEmpty();
    void setByCodeShowsAndFiresChange();
    void settingTheSameDateFiresNothing();
    void keepsTheTimeOfAStamp();
    void typedText_data();
    void typedText();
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

void TestMcxDateEdit::typedText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shownAfterLeaving");
    QTest::addColumn<int>("changes");
    const QDate before(2024, 1, 31);
    QTest::newRow("a date") << u"2024-03-05"_s << QDate(2024, 3, 5) << u"2024-03-05"_s << 1;
    QTest::newRow("emptied") << QString() << QDate() << QString() << 1;
    QTest::newRow("no such day") << u"2024-02-30"_s << before << u"2024-01-31"_s << 0;
    QTest::newRow("other separators") << u"2024/03/05"_s << before << u"2024-01-31"_s << 0;
    QTest::newRow("not a date") << u"tomorrow"_s << before << u"2024-01-31"_s << 0;
    QTest::newRow("partly typed") << u"2024-03"_s << before << u"2024-01-31"_s << 0;
}

void TestMcxDateEdit::typedText() {
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(QString, shownAfterLeaving);
    QFETCH(int, changes);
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
    QCOMPARE(changed.size(), changes);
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
