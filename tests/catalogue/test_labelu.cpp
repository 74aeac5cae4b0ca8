// Item labels: the sheet's cells, the Code 128 symbols libzint gives, and labels printed from
// the catalogue to a PDF file that is read back the way a scanner would: rendered to images with
// pdftoppm and decoded with zbarimg, which must give exactly the numbers printed; pdftotext
// finds the names, Chinese ones included.

#include "BookFixture.h"
#include "lending/LabelU.h"
#include "platform/os/Barcode.h"

#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStatusBar>

using namespace Qt::StringLiterals;
using catalogue::Library;

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        QTest::qFail(qPrintable(program + u" did not finish"_s), __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every barcode on every page of the PDF, as zbarimg reads them off 300 dpi images, sorted.
QStringList decodedNumbers(const QString& pdf, int* pages = nullptr) {
    const QString prefix = QFileInfo(pdf).absolutePath() + u"/page"_s;
    run(QStringLiteral(PDFTOPPM), {u"-r"_s, u"300"_s, u"-gray"_s, u"-png"_s, pdf, prefix});
    const QStringList images =
        QDir(QFileInfo(pdf).absolutePath()).entryList({u"page*.png"_s}, QDir::Files, QDir::Name);
    if (pages)
        *pages = int(images.size());
    QStringList numbers;
    for (const QString& image : images) {
        const QString out = run(QStringLiteral(ZBARIMG),
                                {u"-q"_s, u"--raw"_s, u"-Sdisable"_s, u"-Scode128.enable"_s,
                                 QFileInfo(pdf).absolutePath() + u'/' + image});
        for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts))
            numbers.append(line);
    }
    numbers.sort();
    return numbers;
}

// The text of the PDF. The PDF writer maps a glyph back to the first character the font draws
// with it, and the CJK faces draw 水 and the Kangxi radical ⽔ alike; compatibility
// normalisation folds such radicals back into the characters printed.
QString pdfText(const QString& pdf) {
    return run(QStringLiteral(PDFTOTEXT), {u"-layout"_s, pdf, u"-"_s})
        .normalized(QString::NormalizationForm_KC);
}

// Opens the label form from the catalogue's "打印标签" and prints to a PDF file; the step sets
// the sheet up before "打印" is pressed.
QString printFromCatalogue(Library& lib, const std::function<void(TfrmLabel&)>& step) {
    const QString pdf = lib.data.folder.path(u"labels.pdf"_s);
    lib.ui.expectModalOf<TfrmLabel>([&](TfrmLabel& form) {
        QCOMPARE(form.windowTitle(), lib.data.ItemKind + u" - 打印标签"_s);
        step(form);
        lib.ui.expectPrint(pdf);
        QTest::keyClick(form.focusWidget(), Qt::Key_Return); // Enter presses "打印"
        QVERIFY(form.StatusBar1->currentMessage().startsWith(u"已打印 "_s));
        QCOMPARE(
            form.StatusBar1->currentMessage(),
            u"已打印 %1 张标签，%2 页。"_s.arg(form.LastPrint.labels).arg(form.LastPrint.pages) +
                (form.LastPrint.notEncoded.isEmpty()
                     ? QString()
                     : u"以下编号无法印成条码，只印了文字："_s +
                           form.LastPrint.notEncoded.join(u"、"_s)));
    });
    lib.book->btnLabel->click();
    return pdf;
}

} // namespace

class TestLabelU : public QObject {
    Q_OBJECT
private slots:
    void cellsOfTheSheet_data();
    void cellsOfTheSheet();
    void layoutProblems_data();
    void layoutProblems();
    void code128FromLibzint_data();
    void code128FromLibzint();
    void everyRowShownDecodesBack();
    void selectedRowsOnly();
    void sheetAsTheUserSetsIt();
    void numberThatCannotBeABarcode();
    void cancelledPrintWritesNothing();
};

void TestLabelU::cellsOfTheSheet_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QRectF>("cell");
    const double w = (210.0 - 12) / 3;
    const double h = (297.0 - 20) / 8;
    QTest::newRow("first") << 0 << QRectF(6, 10, w, h);
    QTest::newRow("second, across") << 1 << QRectF(6 + w, 10, w, h);
    QTest::newRow("fourth, next row") << 3 << QRectF(6, 10 + h, w, h);
    QTest::newRow("last of the page") << 23 << QRectF(6 + 2 * w, 10 + 7 * h, w, h);
    QTest::newRow("first of page two") << 24 << QRectF(6, 10, w, h);
}

void TestLabelU::cellsOfTheSheet() {
    QFETCH(int, index);
    QFETCH(QRectF, cell);
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const QRectF got = platform::labelCellMm(platform::LabelSheetLayout{}, a4, index);
    QVERIFY2(
        qAbs(got.x() - cell.x()) < 1e-9 && qAbs(got.y() - cell.y()) < 1e-9 &&
            qAbs(got.width() - cell.width()) < 1e-9 && qAbs(got.height() - cell.height()) < 1e-9,
        qPrintable(u"%1,%2 %3x%4"_s.arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
}

void TestLabelU::layoutProblems_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("margin");
    QTest::addColumn<bool>("usable");
    QTest::newRow("3 x 8") << 3 << 8 << 10.0 << true;
    QTest::newRow("1 x 1, no margins") << 1 << 1 << 0.0 << true;
    QTest::newRow("10 x 27, the smallest cells") << 10 << 27 << 5.0 << true;
    QTest::newRow("cells too narrow") << 11 << 8 << 5.0 << false;
    QTest::newRow("margins eat the page") << 3 << 8 << 100.0 << false;
    QTest::newRow("no columns") << 0 << 8 << 10.0 << false;
    QTest::newRow("negative margin") << 3 << 8 << -1.0 << false;
}

void TestLabelU::layoutProblems() {
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(double, margin);
    QFETCH(bool, usable);
    platform::LabelSheetLayout layout{columns, rows, margin, margin, margin, margin};
    const QString problem = layout.problem(QPageSize(QPageSize::A4).size(QPageSize::Millimeter));
    QCOMPARE(problem.isEmpty(), usable);
}

void TestLabelU::code128FromLibzint_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modules"); // 0: not encodable
    // Digits pair up in code set C: start, 6 pairs, check, stop, 11 modules each but the stop's 13.
    QTest::newRow("twelve digits") << u"978702000220"_s << 11 * 8 + 13;
    QTest::newRow("letters") << u"A100"_s << 0;
    QTest::newRow("Latin-1") << u"Café-1"_s << 0;
    QTest::newRow("Chinese") << u"图书一"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestLabelU::code128FromLibzint() {
    QFETCH(QString, text);
    QFETCH(int, modules);
    QString error;
    const platform::BarcodeSymbol symbol = platform::code128(text, &error);
    if (modules < 0) {
        QVERIFY(symbol.bars.isEmpty());
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (modules > 0)
        QCOMPARE(symbol.modules, qreal(modules));
    // Bars lie inside the symbol, whole modules wide, one unit high, and always begin with a bar
    // (the start character) and end with the stop character's last bar.
    QVERIFY(!symbol.bars.isEmpty());
    QCOMPARE(symbol.bars.first().x(), 0.0);
    QCOMPARE(symbol.bars.last().right(), symbol.modules);
    for (const QRectF& bar : symbol.bars) {
        QCOMPARE(bar.width(), qreal(qRound(bar.width())));
        QVERIFY(bar.width() >= 1 && bar.width() <= 4);
        QCOMPARE(bar.top(), 0.0);
        QCOMPARE(bar.height(), 1.0);
    }
}

void TestLabelU::everyRowShownDecodesBack() {
    Library lib;
    // Thirty in-use items with numbers of the kinds people use, so two sheets of 3 x 8.
    QStringList numbers;
    for (int i = 0; i < 26; ++i) {
        const QString number = i % 3 == 0   ? u"97870200%1"_s.arg(10000 + i * 37)
                               : i % 3 == 1 ? u"TS-%1/b"_s.arg(i)
                                            : u"C%1"_s.arg(i, 4, 10, QLatin1Char('0'));
        lib.data.addItem(number, u"书名%1《论语》“注”"_s.arg(i));
        numbers.append(number);
    }
    numbers << u"A100"_s << u"A101"_s << u"B200"_s; // the fixture's, in use; 西游记 is disabled
    lib.open();
    QCOMPARE(lib.listed().size(), 29);

    const QString pdf = printFromCatalogue(lib, [](TfrmLabel& form) {
        QCOMPARE(form.Labels.size(), 29);
        QCOMPARE(form.edtColumns->value(), 3); // the default sheet
        QCOMPARE(form.edtRows->value(), 8);
        QCOMPARE(form.lblCount->text(), u"共 29 张标签，A4 纸 2 页，每页 3 × 8。"_s);
    });
    QVERIFY(lib.ui.verifyDone());

    int pages = 0;
    numbers.sort();
    QCOMPARE(decodedNumbers(pdf, &pages), numbers);
    QCOMPARE(pages, 2);
    // A4 at 300 dpi: 2480 x 3508 pixels, give or take the rounding of the last one.
    const QImage page(lib.data.folder.path(u"page-1.png"_s));
    QCOMPARE(page.width(), 2480);
    QVERIFY(qAbs(page.height() - 3508) <= 1);
    const QString text = pdfText(pdf);
    for (const QString& name : {u"三国演义"_s, u"红楼梦"_s, u"水浒传"_s, u"书名25《论语》“注”"_s})
        QVERIFY2(text.contains(name.normalized(QString::NormalizationForm_KC)),
                 qPrintable(name + u'\n' + text));
    for (const QString& number : std::as_const(numbers))
        QVERIFY2(text.contains(number), qPrintable(number));
    QVERIFY(!text.contains(u"西游记"_s));
}

void TestLabelU::selectedRowsOnly() {
    Library lib;
    lib.open();
    // Ctrl-clicks on two of the three rows.
    QTreeView* view = lib.book->grdMain->view();
    const auto rowOf = [&](qint64 oid) {
        const platform::Query& q = lib.book->ADOQueryMain;
        for (int row = 0; row < q.recordCount(); ++row)
            if (q.text(row, q.fieldIndex(u"oid"_s)) == QString::number(oid))
                return lib.book->grdMain->model()->indexOfQueryRow(row);
        return QModelIndex();
    };
    view->selectionModel()->select(rowOf(lib.sanguo),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->selectionModel()->select(rowOf(lib.shuihu),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString pdf = printFromCatalogue(lib, [](TfrmLabel& form) {
        QCOMPARE(form.Labels.size(), 2);
        QCOMPARE(form.Labels[0].number, u"A100"_s);
        QCOMPARE(form.Labels[1].number, u"B200"_s);
    });
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(decodedNumbers(pdf), QStringList({u"A100"_s, u"B200"_s}));
    // One row selected is the current row only: every row shown is printed.
    view->selectionModel()->select(rowOf(lib.honglou),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(lending::labelsOfGrid(*lib.book->grdMain).size(), 3);
}

void TestLabelU::sheetAsTheUserSetsIt() {
    Library lib;
    for (int i = 0; i < 12; ++i)
        lib.data.addItem(u"X%1"_s.arg(i, 2, 10, QLatin1Char('0')), u"工具%1"_s.arg(i));
    lib.open();
    const QString pdf = printFromCatalogue(lib, [](TfrmLabel& form) {
        QCOMPARE(form.focusWidget(), form.edtColumns);
        form.edtColumns->selectAll();
        QTest::keyClicks(form.edtColumns, u"2"_s);
        form.edtRows->setValue(5);
        for (framework::TMcxspinedit* margin :
             {form.edtTop, form.edtBottom, form.edtLeft, form.edtRight})
            margin->setValue(15);
        QCOMPARE(form.lblCount->text(), u"共 15 张标签，A4 纸 2 页，每页 2 × 5。"_s);
        const platform::LabelSheetLayout layout = form.SheetLayout();
        QCOMPARE(layout.columns, 2);
        QCOMPARE(layout.leftMm, 15.0);
    });
    QVERIFY(lib.ui.verifyDone());
    int pages = 0;
    QCOMPARE(decodedNumbers(pdf, &pages).size(), 15);
    QCOMPARE(pages, 2);

    // Cells too small are refused before the print dialog, naming the size.
    lib.ui.expectModalOf<TfrmLabel>([&](TfrmLabel& form) {
        form.edtColumns->setValue(10);
        form.edtRows->setValue(30);
        lib.ui.expectInformation(u"每张标签只有 19.8 × 9.2 毫米，至少要 20.0 × 10.0 毫米。"_s);
        form.btnPrint->click();
        QCOMPARE(form.LastPrint.labels, 0);
    });
    lib.book->btnLabel->click();
    QVERIFY(lib.ui.verifyDone());
}

void TestLabelU::numberThatCannotBeABarcode() {
    Library lib(u"工具"_s);
    lib.data.addItem(u"扳手一号"_s, u"活动扳手"_s);
    lib.open();
    const QString pdf = printFromCatalogue(lib, [](TfrmLabel& f) { QCOMPARE(f.Labels.size(), 4); });
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(decodedNumbers(pdf), QStringList({u"A100"_s, u"A101"_s, u"B200"_s}));
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(u"扳手一号"_s)); // the number in text, and the name
    QVERIFY(text.contains(u"活动扳手"_s));
}

void TestLabelU::cancelledPrintWritesNothing() {
    Library lib;
    lib.open();
    const QString pdf = lib.data.folder.path(u"labels.pdf"_s);
    lib.ui.expectModalOf<TfrmLabel>([&](TfrmLabel& form) {
        lib.ui.expectPrint(QString()); // the print dialog cancelled
        form.btnPrint->click();
        QVERIFY(form.StatusBar1->currentMessage().isEmpty());
    });
    lib.book->btnLabel->click();
    QVERIFY(lib.ui.verifyDone());
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(TestLabelU)
#include "test_labelu.moc"
