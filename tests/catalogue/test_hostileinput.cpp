// Hostile input in every text box: quotes, wildcards, date signs, statement separators and
// comments, SQL words, NUL and control characters, 10,000 characters, emoji, right-to-left
// text and lone surrogates typed into the editors (item, person, lend-out, return, settings)
// and the filters (catalogue, people list, borrower quick filters). Each text is stored and
// read back as typed (cut to the column's length), each filter finds it again, no box other
// than the expected ones appears, and a filter's text only ever fills its literal: the
// statement is the one an ordinary word gives, with the text in the word's place.

#include "BookFixture.h"
#include "app/SetU.h"
#include "lending/BookEditU.h"
#include "lending/LinU.h"
#include "lending/LoutU.h"
#include "lending/UsrEditU.h"
#include "lending/UsrU.h"
#include "platform/data/SqlQuote.h"
#include "platform/os/WebEngineSetup.h"

#include <QApplication>

using namespace Qt::StringLiterals;
using catalogue::Library;

namespace {

constexpr int kTextColumn = 255; // every VARCHAR column of the schema

// What a text column keeps: the first 255 characters, a surrogate pair never split.
QString cut(const QString& text) {
    if (text.size() <= kTextColumn)
        return text;
    const qsizetype length =
        text[kTextColumn - 1].isHighSurrogate() ? kTextColumn - 1 : kTextColumn;
    return text.left(length);
}

template <class Form> void saveForm(Form& form, const std::function<void(Form&)>& fill) {
    form.show();
    fill(form);
    form.btnSave->click();
    QCOMPARE(form.result(), int(framework::SavedResult));
}

QStringList comboItems(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// The filter box given a neutral word, then the text: the list shows the row, and the
// statement differs from the word's only where the word stood, the text's quotes doubled (and
// in a containment filter its %, _ and [ quoted for like, so they match themselves).
void filterFinds(framework::TfrmBaseList& list, framework::TMcxTextEdit* box, const QString& text,
                 qint64 oid) {
    const QString word = u"QuilletProbe"_s;
    box->setText(word);
    list.btnRefresh->click();
    const QString neutral = list.SqlText;
    QVERIFY(neutral.contains(word));
    box->setText(text);
    list.btnRefresh->click();
    const bool containment = neutral.contains(u"like '%"_s + word);
    const QString body =
        containment ? platform::sqlLikeBody(text) : QString(text).replace(u"'"_s, u"''"_s);
    QCOMPARE(list.SqlText, QString(neutral).replace(word, body));
    QList<qint64> listed;
    for (int row = 0; row < list.ADOQueryMain.recordCount(); ++row)
        listed.append(
            list.ADOQueryMain.value(row, list.ADOQueryMain.fieldIndex(u"oid"_s)).toLongLong());
    QVERIFY2(listed.contains(oid), qPrintable(box->objectName()));
    box->clear();
}

} // namespace

class TestHostileInput : public QObject {
    Q_OBJECT
private slots:
    void init();
    void everyTextBox_data();
    void everyTextBox();

private:
    testsupport::TempFolder home_;
};

void TestHostileInput::init() {
    qputenv("HOME", home_.root().toUtf8());
    qputenv("XDG_CONFIG_HOME", home_.path(u".config"_s).toUtf8());
    qputenv("QUILLET_WEB_BASE", "http://127.0.0.1:9");
}

void TestHostileInput::everyTextBox_data() {
    QTest::addColumn<QString>("text");
    // The text the file can hold: UTF-8 has no lone surrogate, Qt writes it as "?", and a
    // filter with the same text is written the same way and finds it.
    QTest::addColumn<QString>("stored");
    const auto row = [](const char* name, const QString& text, const QString& stored = {}) {
        QTest::newRow(name) << text << (stored.isNull() ? text : stored);
    };
    row("single quotes", u"O'Brien's ''book'"_s);
    row("double quotes", u"say \"hi\" \"\""_s);
    row("percent and underscore", u"100% _a_ %_%"_s);
    row("date signs", u"#2024-01-10# #1#"_s);
    row("separator and comment", u"x'; delete from base_book; --"_s);
    row("or always true", u"' or '1'='1"_s);
    row("SQL words", u"select * from base_usr where 1=1 union select top 5 oid"_s);
    row("block comment and brackets", u"/* [oid] */ (a) `b`"_s);
    row("backslashes", u"C:\\dir\\'x'\\"_s);
    row("NUL and control characters", QString::fromUtf16(u"a\u0000b\u0001c\td\re\u001f"));
    row("10,000 characters", QString(10000, u'长'));
    row("10,000 characters of emoji", QString::fromUtf16(u"📚").repeated(5000));
    row("emoji", QString::fromUtf16(u"📚 👩‍👩‍👧 🇨🇳 ✔︎"));
    row("right-to-left", QString::fromUtf16(u"مرحبا שלום \u202Eabc\u202C"));
    row("lone surrogates", u"a"_s + QChar(0xD800) + u"z"_s + QChar(0xDC00), u"a?z?"_s);
}

void TestHostileInput::everyTextBox() {
    QFETCH(QString, text);
    QFETCH(QString, stored);
    Library lib;
    TfrmBook& book = lib.open();
    const QString kept = cut(stored);
    const auto cell = [&](const QString& table, qint64 oid, const QString& column) {
        return lib.data.cell(table, oid, column);
    };

    // A person with the text as name and pinyin; the people list finds it by either.
    auto personEditor = platform::createForm<TfrmUsrEdit>(nullptr);
    personEditor->RecordKey = u"0"_s;
    saveForm<TfrmUsrEdit>(*personEditor, [&](TfrmUsrEdit& f) {
        f.usr->setText(text);
        f.py->setText(text);
    });
    const qint64 person = lib.data.value(u"select max(oid) from base_usr"_s).toLongLong();
    QCOMPARE(cell(u"base_usr"_s, person, u"usr"_s), kept);
    QCOMPARE(cell(u"base_usr"_s, person, u"py"_s), kept);
    {
        auto people = platform::createForm<TfrmUsr>(nullptr);
        people->show();
        filterFinds(*people, people->McxTextEdit2, kept, person);
        filterFinds(*people, people->McxTextEdit4, kept, person);
    }

    // An item with the text in every box; the catalogue finds it by each filter.
    auto itemEditor = platform::createForm<TfrmBookEdit>(nullptr);
    itemEditor->RecordKey = u"0"_s;
    QString memo;
    saveForm<TfrmBookEdit>(*itemEditor, [&](TfrmBookEdit& f) {
        for (framework::TMcxTextEdit* box : {f.onm, f.ono, f.py})
            box->setText(text);
        f.remark->setText(text);
        memo = f.remark->text(); // a memo holds its line breaks its own way
    });
    const qint64 item = lib.data.value(u"select max(oid) from base_book"_s).toLongLong();
    for (const QString& column : {u"onm"_s, u"ono"_s, u"py"_s})
        QCOMPARE(cell(u"base_book"_s, item, column), kept);
    // A long text is not cut; what UTF-8 cannot hold is replaced as above.
    QCOMPARE(cell(u"base_book"_s, item, u"remark"_s), QString::fromUtf8(memo.toUtf8()));
    filterFinds(book, book.McxTextEdit1, kept, item);
    filterFinds(book, book.McxTextEdit2, kept, item);
    filterFinds(book, book.McxTextEdit4, kept, item);

    // The borrower quick filters offer the person.
    book.edtPy->setText(kept);
    QVERIFY(comboItems(book.cbUsr).contains(kept));
    book.edtPy->clear();

    // Lent to the person with the text as note, found by the borrower filter, then returned
    // with the text as note.
    auto lendOut = platform::createForm<TfrmLout>(nullptr);
    lendOut->bookid->setValue(item);
    lendOut->LoanDays = 7;
    lendOut->fromdt->setDate(platform::clock().today());
    lendOut->RecordKey = u"0"_s;
    saveForm<TfrmLout>(*lendOut, [&](TfrmLout& f) {
        f.edtPy->setText(kept);
        QVERIFY(comboItems(f.usr).contains(kept));
        f.usr->setText(kept);
        f.rem1->setText(text);
    });
    const qint64 lending = lib.data.lastLending();
    QCOMPARE(cell(u"bill_lend"_s, lending, u"usr"_s), kept);
    QCOMPARE(cell(u"bill_lend"_s, lending, u"rem1"_s), kept);
    QCOMPARE(cell(u"base_book"_s, item, u"usr"_s), kept);
    book.btnRefresh->click();
    book.cbUsr->setText(kept);
    QCOMPARE(book.cbUsr->text(), kept);
    book.btnRefresh->click();
    QCOMPARE(lib.listed(), QList<qint64>{item});
    book.cbUsr->setText(QString());

    auto takeBack = platform::createForm<TfrmLin>(nullptr);
    takeBack->bookid->setValue(item);
    takeBack->RecordKey = QString::number(lending);
    saveForm<TfrmLin>(*takeBack, [&](TfrmLin& f) { f.rem2->setText(text); });
    QCOMPARE(cell(u"bill_lend"_s, lending, u"rem2"_s), kept);
    QVERIFY(lib.data.invariantBreaches().isEmpty());

    // The settings: company, item kind and QQ number.
    auto settings = platform::createForm<TfrmSet>(nullptr);
    settings->RecordKey = u"1"_s;
    saveForm<TfrmSet>(*settings, [&](TfrmSet& f) {
        for (framework::TMcxTextEdit* box : {f.company, f.book, f.QQ})
            box->setText(text);
    });
    for (const QString& column : {u"company"_s, u"book"_s, u"qq"_s})
        QCOMPARE(cell(u"param"_s, 1, column), kept);

    QCOMPARE(lib.data.ADOConnectionMain.integrityCheck().trimmed(), u"ok"_s);
    QCOMPARE(lib.data.count(u"base_book"_s), 5);
    QCOMPARE(lib.data.count(u"base_usr"_s), 5);
    QVERIFY(lib.ui.verifyDone());
}

int main(int argc, char** argv) {
    platform::prepareWebEngine(); // the settings form shows the maker's page
    QApplication application(argc, argv);
    TestHostileInput test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_hostileinput.moc"
