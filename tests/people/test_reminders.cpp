// The overdue list's additions: the due-soon list on a fixed clock, the CSV export of the rows
// shown, and the reminder pages printed to a PDF file whose text pdftotext reads back.

#include "PeopleFixture.h"
#include "lending/NewerSchema.h"
#include "lending/Reminders.h"
#include "lending/UsrBookOverU.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace peoplefixture;

namespace {

// The fixture's clock stands at 15 March 2024, 10:00.
QDateTime day(int offset, int hour = 0) {
    return QDateTime(QDate(2024, 3, 15).addDays(offset), QTime(hour, 0));
}

// Lendings around 15 March: by latest return date relative to that day.
void addLendingsAroundToday(PeopleData& data) {
    data.addItem(1, u"A001"_s, u"三国演义"_s, u"张三"_s);
    data.addItem(2, u"A002"_s, u"红楼梦"_s, u"张三"_s);
    data.addItem(3, u"B003"_s, u"水浒传, 上册"_s, u"李\"四\""_s);
    data.addItem(4, u"A004"_s, u"西游记"_s, u"王五"_s);
    data.addItem(5, u"A005"_s, u"论语"_s, u"赵六"_s);
    data.addItem(6, u"A006"_s, u"孟子"_s, u"钱七"_s);
    data.addItem(7, u"A007"_s, u"大学"_s);
    data.addLending(1, 1, u"张三"_s, day(-30, 9), day(-16), {}, u"急用"_s); // 16 days overdue
    data.addLending(2, 2, u"张三"_s, day(-20), day(-1), {});                // 1 day overdue
    data.addLending(3, 3, u"李\"四\""_s, day(-10, 14), day(-3), {}, u"含光盘,勿折"_s);
    data.addLending(4, 4, u"王五"_s, day(-7), day(0), {});       // due today: due soon
    data.addLending(5, 5, u"赵六"_s, day(-4), day(3), {});       // in three days: due soon
    data.addLending(6, 6, u"钱七"_s, day(-2), day(4), {});       // in four days: neither
    data.addLending(7, 7, u"孙八"_s, day(-9), day(-2), day(-1)); // returned late: neither
    data.addLending(8, 7, u"孙八"_s, day(-1), QVariant(), {});   // no latest return date
}

std::unique_ptr<TfrmUsrBookOver> openList(PeopleData& data) {
    data.SchemaVersion = schema::CurrentVersion;
    auto form = platform::createForm<TfrmUsrBookOver>(nullptr);
    form->setWindowTitle(u"超期未归还提醒"_s);
    showForm(*form);
    return form;
}

QString pdfText(const QString& pdf) {
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return u"<pdftotext failed: %1>"_s.arg(QString::fromUtf8(process.readAllStandardError()));
    // Qt's PDF writer names a glyph that a Kangxi radical shares with an ideograph after the
    // radical (日 comes back as ⽇); compatibility normalisation maps those back.
    return QString::fromUtf8(process.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC);
}

} // namespace

class TestReminders : public QObject {
    Q_OBJECT
private slots:
    void dueSoonOnAFixedClock();
    void dueSoonOffOnAnOlderFile();
    void exportWritesTheRowsShown();
    void exportCancelledOrFailing();
    void remindersForTwoPeople();
    void daysOverdue_data();
    void daysOverdue();
};

// 即将到期 lists what is due from today to three days on; the overdue list what is past its day.
// Moving the clock moves both lists.
void TestReminders::dueSoonOnAFixedClock() {
    PeopleData data;
    addLendingsAroundToday(data);
    testsupport::ScriptedUi ui;
    auto form = openList(data);
    QVERIFY(form->cbDueSoon->isEnabled());
    QCOMPARE(listedOids(*form), QList<int>({3, 2, 1}));
    QVERIFY(form->btnPrint->isEnabled());

    form->cbDueSoon->click();
    QCOMPARE(form->SqlText,
             u"select top 50 * from v_bill_lend_due where 1=1 order by fromdt desc"_s);
    QCOMPARE(listedOids(*form), QList<int>({5, 4}));
    QVERIFY(!form->btnPrint->isEnabled()); // reminders are for overdue lendings
    QVERIFY(form->btnExport->isEnabled());

    data.clock.set(day(1, 8)); // a day later: 钱七's is now three days off, 王五's overdue
    form->btnRefresh->click();
    QCOMPARE(listedOids(*form), QList<int>({6, 5}));
    form->cbDueSoon->click();
    QCOMPARE(listedOids(*form), QList<int>({4, 3, 2, 1}));
    QVERIFY(ui.verifyDone());
}

void TestReminders::dueSoonOffOnAnOlderFile() {
    PeopleData data;
    addLendingsAroundToday(data);
    data.SchemaVersion = schema::OriginalVersion;
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmUsrBookOver>(nullptr);
    showForm(*form);
    QVERIFY(!form->cbDueSoon->isEnabled());
    QCOMPARE(form->cbDueSoon->toolTip(), lending::upgradeHint());
    QCOMPARE(listedOids(*form), QList<int>({3, 2, 1}));
    QVERIFY(form->btnExport->isEnabled() && form->btnPrint->isEnabled());
    QVERIFY(ui.verifyDone());
}

// The rows the list shows (here within a lend-date range), every grid column under its caption,
// UTF-8 with a byte-order mark, dates as yyyy-MM-dd, commas and quotes quoted.
void TestReminders::exportWritesTheRowsShown() {
    PeopleData data(u"工具"_s);
    addLendingsAroundToday(data);
    testsupport::ScriptedUi ui;
    auto form = openList(data);
    form->fromdtRange.from->setDate(QDate(2024, 2, 20));
    form->btnRefresh->click();
    QCOMPARE(listedOids(*form), QList<int>({3, 2}));

    const QString path = data.folder.path(u"超期 清单.csv"_s);
    ui.expectSaveFile(path);
    form->btnExport->click();
    QVERIFY(ui.verifyDone());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    QCOMPARE(text.split(u"\r\n"_s),
             QStringList({u"工具编号,工具名称,姓名,借出时间,最迟归还时间,借出说明,借出操作时间"_s,
                          u"B003,\"水浒传, 上册\",\"李\"\"四\"\"\",2024-03-05 14:00:00,"
                          u"2024-03-12,\"含光盘,勿折\",2024-03-05 14:00:00"_s,
                          u"A002,红楼梦,张三,2024-02-24,2024-03-14,,2024-02-24"_s, u""_s}));
    QVERIFY(form->StatusBar1->panelText(0).contains(path));
}

// A cancelled dialog writes nothing; a file that cannot be written is reported and no file is
// left behind.
void TestReminders::exportCancelledOrFailing() {
    PeopleData data;
    addLendingsAroundToday(data);
    testsupport::ScriptedUi ui;
    auto form = openList(data);
    ui.expectSaveFile(QString());
    form->btnExport->click();
    QVERIFY(ui.verifyDone());
    QCOMPARE(QDir(data.folder.root()).entryList({u"*.csv"_s}), QStringList());

    const QString path = data.folder.path(u"missing/folder/x.csv"_s);
    QSaveFile probe(path);
    QVERIFY(!probe.open(QIODevice::WriteOnly));
    ui.expectSaveFile(path);
    ui.expectInformation(u"无法写入文件 "_s + path + u"："_s + probe.errorString());
    form->btnExport->click();
    QVERIFY(ui.verifyDone());
    QVERIFY(!QFile::exists(path));
}

// One page per person with overdue lendings, in name order, headed with the company, each item
// with its number, name, dates and days overdue, and the request to bring them back.
void TestReminders::remindersForTwoPeople() {
    PeopleData data;
    addLendingsAroundToday(data);
    data.CompanyName = u"松山社区图书室"_s;
    testsupport::ScriptedUi ui;
    auto form = openList(data);
    QCOMPARE(listedOids(*form), QList<int>({3, 2, 1}));

    const QString pdf = data.folder.path(u"催还单.pdf"_s);
    ui.expectPrint(pdf);
    form->btnPrint->click();
    QVERIFY(ui.verifyDone());
    const QString text = pdfText(pdf);
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    // 张三 sorts before 李"四" by code point; each page names only its own person and items.
    const auto squeezed = [](QString page) { return page.remove(u' '); };
    const QString first = squeezed(pages[0]);
    const QString second = squeezed(pages[1]);
    for (const QString& page : {first, second}) {
        QVERIFY2(page.contains(u"松山社区图书室"_s), qPrintable(page));
        QVERIFY2(page.contains(u"催还单"_s), qPrintable(page));
        QVERIFY2(page.contains(u"请您尽快归还"_s), qPrintable(page));
        QVERIFY2(page.contains(u"超期天数"_s), qPrintable(page));
    }
    QVERIFY2(first.contains(u"张三"_s) && !first.contains(u"李\"四\""_s), qPrintable(first));
    QVERIFY2(first.contains(u"A001三国演义2024-02-142024-02-2816"_s), qPrintable(first));
    QVERIFY2(first.contains(u"A002红楼梦2024-02-242024-03-141"_s), qPrintable(first));
    QVERIFY2(second.contains(u"李\"四\""_s) && !second.contains(u"张三"_s), qPrintable(second));
    QVERIFY2(second.contains(u"B003水浒传,上册2024-03-052024-03-123"_s), qPrintable(second));
    QCOMPARE(form->StatusBar1->panelText(0), u"已打印 2 人的催还单"_s);

    // A cancelled print dialog writes no file.
    QFile::remove(pdf);
    ui.expectPrint(QString());
    form->btnPrint->click();
    QVERIFY(ui.verifyDone());
    QVERIFY(!QFile::exists(pdf));
}

void TestReminders::daysOverdue_data() {
    QTest::addColumn<QDate>("due");
    QTest::addColumn<qint64>("days");
    QTest::newRow("due yesterday") << QDate(2024, 3, 14) << qint64(1);
    QTest::newRow("due today") << QDate(2024, 3, 15) << qint64(0);
    QTest::newRow("across February 29") << QDate(2024, 2, 28) << qint64(16);
    QTest::newRow("across the year") << QDate(2023, 12, 31) << qint64(75);
    QTest::newRow("no date") << QDate() << qint64(0);
}

void TestReminders::daysOverdue() {
    QFETCH(QDate, due);
    QFETCH(qint64, days);
    QCOMPARE(lending::daysOverdue(due, QDate(2024, 3, 15)), days);
}

QTEST_MAIN(TestReminders)
#include "test_reminders.moc"
