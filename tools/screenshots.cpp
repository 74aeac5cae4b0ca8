// Pictures of the program's forms on a database, for the user guide and for a look by eye:
//   quillet-screenshots DATABASE OUTDIR
// Each form is opened as the program opens it (caption, key and preset values as its caller
// gives them), shown without its modal loop, and saved as OUTDIR/<form>.png. The rows shown
// are picked from the database: a free item to lend, a lent one to take back, the item and the
// person with the most lendings.
#include "app/JetTakeOver.h"
#include "app/MainU.h"
#include "app/SetU.h"
#include "framework/BaseU.h"
#include "framework/DataModule.h"
#include "lending/BookEditU.h"
#include "lending/BookU.h"
#include "lending/LabelU.h"
#include "lending/LinU.h"
#include "lending/LioU.h"
#include "lending/LoutU.h"
#include "lending/OverdueWarning.h"
#include "lending/Reminders.h"
#include "lending/RenewU.h"
#include "lending/ScanU.h"
#include "lending/UsrBookOverU.h"
#include "lending/UsrBookU.h"
#include "lending/UsrEditU.h"
#include "lending/UsrU.h"
#include "platform/data/SqlQuote.h"
#include "platform/gui/Ui.h"
#include "platform/os/Clock.h"
#include "platform/os/LabelSheet.h"
#include "platform/os/WebEngineSetup.h"
#include "platform/os/WebPage.h"
#include "schema/DataFile.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Runs a local event loop for the given time so that queued paints, timers and data loads happen
// before a grab. Without it, grab() would catch a half-drawn widget.
void settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Grabs the widget as it is now drawn and writes it as PNG. It prints "wrote" on stdout or "could
// not write" on stderr, and returns the result so that main can and it into ok.
bool save(QWidget& widget, const QString& folder, const QString& name) {
    const QString path = folder + u'/' + name + u".png"_s;
    const bool saved = widget.grab().save(path);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write",
                 qPrintable(path));
    return saved;
}

// Shows the form at the size given (lists open maximised; a picture wants a window), waits
// until it has loaded and painted, saves it and closes it.
bool snap(platform::Form& form, QSize size, const QString& folder, const QString& name) {
    // List forms open maximised, so the state is cleared first; otherwise resize would not give
    // the picture its size.
    form.setWindowState(Qt::WindowNoState);
    form.resize(size);
    form.show();
    // The wait is a fixed time and is not tied to a load signal, unlike the main form's pageReady
    // wait below.
    settle(900);
    const bool saved = save(form, folder, name);
    form.close();
    return saved;
}

// Runs the query on the main connection and gives its value as text. The results are spliced
// straight into later queries (openLending, itemName, itemDays, the scan numbers), so they must be
// key text those queries accept.
QString pick(const framework::DataModule& dm, const QString& sql) {
    return dm.ADOConnectionMain.nativeValue(sql).toString();
}

} // namespace

int main(int argc, char* argv[]) {
    // Called before the QApplication is constructed; keep that order.
    platform::prepareWebEngine();
    QApplication application(argc, argv);
    application.setFont(framework::formFont());
    const QStringList arguments = QCoreApplication::arguments();
    // arguments() includes the program name, so 3 means DATABASE and OUTDIR. A wrong count exits
    // with 2, which is kept apart from the 1 used for failures.
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: quillet-screenshots DATABASE OUTDIR\n");
        return 2;
    }
    const QString folder = arguments.at(2);
    // The result of mkpath is not checked; a folder that cannot be made shows up later as "could
    // not write" lines and a nonzero exit.
    QDir().mkpath(folder);

    // The connection is opened and the schema version stored before any form is created, because
    // every form below reads through this data module.
    framework::DataModule dm;
    try {
        dm.ADOConnectionMain.setConnectionString(schema::connectionString(arguments.at(1)));
        dm.ADOConnectionMain.open();
        dm.SchemaVersion = dm.ADOConnectionMain.schemaVersion();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot open the database: %s\n", error.what());
        return 1;
    }

    // The free item is the status-1 row with no usr and the lowest ono, so the same database gives
    // the same picture each run.
    const QString freeItem = pick(dm, u"select oid from base_book where status = 1 and "
                                      u"(usr is null or usr = '') order by ono limit 1"_s);
    // The open lending (backdt null) with the earliest fromdt. The next query finds that lending's
    // oid for the return and renew forms.
    const QString lentItem =
        pick(dm, u"select bookid from bill_lend where backdt is null order by fromdt limit 1"_s);
    const QString openLending =
        pick(dm, u"select oid from bill_lend where backdt is null and bookid = "_s + lentItem);
    // Counts every lending, returned ones included. The item and person with the most rows make
    // the fullest history lists.
    const QString busyItem =
        pick(dm, u"select bookid from bill_lend group by bookid order by count(*) desc limit 1"_s);
    const QString busyPerson =
        pick(dm, u"select usr from bill_lend group by usr order by count(*) desc limit 1"_s);
    const auto itemName = [&dm](const QString& oid) {
        return pick(dm, u"select onm from base_book where oid = "_s + oid);
    };
    const auto itemDays = [&dm](const QString& oid) {
        return pick(dm, u"select days from base_book where oid = "_s + oid).toLongLong();
    };

    bool ok = true;
    auto main = platform::createForm<TfrmMain>(nullptr);
    main->resize(1280, 760);
    // The spy is attached before show() so that a pageReady emitted during showing is not missed.
    // wait() gives up after 30 s without failing the run, and a further 1.5 s lets the page paint.
    QSignalSpy ready(main->WebBrowser1, &platform::WebPage::pageReady);
    main->show();
    ready.wait(30000);
    settle(1500);
    ok &= save(*main, folder, u"main"_s);
    main->btnLink->setEnabled(false); // pictured as a user sees it, but no shortcut from here
    const QSize list(1180, 620);

    {
        // The settings form is shown first and resized after; RecordKey "1" selects its row. It
        // gets a longer settle than the others before the grab.
        auto form = platform::createForm<TfrmSet>(main.get());
        form->setWindowTitle(main->btnSet->text());
        form->RecordKey = u"1"_s;
        form->show();
        form->resize(900, 520);
        settle(2500);
        ok &= save(*form, folder, u"settings"_s);
        form->close();
    }

    auto book = platform::createForm<TfrmBook>(main.get());
    // Each form's caption is built the way its caller builds it: the parent's title or item name,
    // " - ", then the text of the button that opens it.
    book->setWindowTitle(dm.ItemKind);
    ok &= snap(*book, list, folder, u"catalogue"_s);
    {
        auto form = platform::createForm<TfrmBookEdit>(book.get());
        form->setWindowTitle(book->windowTitle() + u" - "_s + book->btnEdit->text());
        form->RecordKey = busyItem;
        ok &= snap(*form, form->size(), folder, u"item-editor"_s);
    }
    {
        auto form = platform::createForm<TfrmLout>(book.get());
        form->setWindowTitle(itemName(freeItem) + u" - "_s + book->btnLout->text());
        // Lend-out presets, as the catalogue gives them: the item, its loan days read from
        // base_book, today's date from the program clock, and RecordKey "0".
        form->bookid->setValue(freeItem.toLongLong());
        form->LoanDays = itemDays(freeItem);
        form->fromdt->setDate(platform::clock().today());
        form->RecordKey = u"0"_s;
        ok &= snap(*form, form->size(), folder, u"lend-out"_s);
    }
    {
        auto form = platform::createForm<TfrmLin>(book.get());
        form->setWindowTitle(itemName(lentItem) + u" - "_s + book->btnLin->text());
        form->bookid->setValue(lentItem.toLongLong());
        form->RecordKey = openLending;
        ok &= snap(*form, form->size(), folder, u"return"_s);
    }
    {
        auto form = platform::createForm<TfrmRenew>(book.get());
        form->setWindowTitle(itemName(lentItem) + u" - "_s + book->btnRenew->text());
        // Here bookid takes the key text itself, while lendid takes the open lending as a number.
        form->bookid = lentItem;
        form->lendid->setValue(openLending.toLongLong());
        form->LoanDays = itemDays(lentItem);
        ok &= snap(*form, form->size(), folder, u"renew"_s);
    }
    {
        // The warning a lending to someone with overdue lendings asks first.
        const QString late = pick(dm, u"select usr from v_bill_lend_over group by usr "
                                      u"order by count(*) desc limit 1"_s);
        // The person with the most rows in v_bill_lend_over. Their overdue count fills the warning
        // sentence.
        const int count = lending::overdueCount(dm.ADOConnectionMain, late);
        auto box =
            platform::makeConfirmBox(book.get(), lending::overdueWarningText(late, count), true);
        box->show();
        settle(500);
        ok &= save(*box, folder, u"lend-warning"_s);
        box->close();
    }
    {
        auto form = platform::createForm<TfrmLio>(book.get());
        form->setWindowTitle(itemName(busyItem) + u" - "_s + book->btnLio->text());
        form->edtbookid->setValue(busyItem.toLongLong());
        ok &= snap(*form, list, folder, u"item-history"_s);
    }

    auto people = platform::createForm<TfrmUsr>(main.get());
    people->setWindowTitle(main->btnUsr->text());
    ok &= snap(*people, list, folder, u"people"_s);
    {
        auto form = platform::createForm<TfrmUsrEdit>(people.get());
        form->setWindowTitle(people->windowTitle() + u" - "_s + people->btnEdit->text());
        form->RecordKey =
            pick(dm, u"select oid from base_usr where usr = "_s + platform::sqlQuoted(busyPerson));
        ok &= snap(*form, form->size(), folder, u"person-editor"_s);
    }
    {
        auto form = platform::createForm<TfrmUsrBook>(people.get());
        form->setWindowTitle(busyPerson + u" - "_s + people->btnLio->text());
        form->edtUsr->setText(busyPerson);
        ok &= snap(*form, list, folder, u"person-records"_s);
    }
    {
        auto form = platform::createForm<TfrmUsrBookOver>(main.get());
        form->setWindowTitle(main->btnOver->text());
        ok &= snap(*form, list, folder, u"overdue"_s);
    }
    {
        // A second overdue form is used for the due-soon picture. The first click turns the filter
        // on; the second turns it back off before the reminders are read from the form's query.
        auto form = platform::createForm<TfrmUsrBookOver>(main.get());
        form->setWindowTitle(main->btnOver->text());
        form->setWindowState(Qt::WindowNoState);
        form->resize(list);
        form->show();
        settle(300);
        form->cbDueSoon->click();
        settle(600);
        ok &= save(*form, folder, u"due-soon"_s);
        form->cbDueSoon->click();
        // The reminder pages as the print dialog's PDF file would hold them; the script turns
        // the first page into a picture.
        QPrinter printer(QPrinter::HighResolution);
        // PDF output at HighResolution on A4, written straight to OUTDIR/reminders.pdf with no
        // print dialog.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(folder + u"/reminders.pdf"_s);
        lending::printReminders(printer, dm.CompanyName, dm.ItemKind,
                                lending::remindersOf(form->ADOQueryMain),
                                platform::clock().today());
        std::fprintf(stdout, "wrote %s\n", qPrintable(printer.outputFileName()));
        form->close();
    }

    {
        // The question a desk with a Jet 4.0 tolvane.dll meets at start-up.
        auto box = platform::makeConfirmBox(main.get(), jettakeover::TakeOverQuestion());
        box->show();
        settle(500);
        ok &= save(*box, folder, u"jet4-takeover"_s);
        box->close();
    }

    {
        // Labels: the form as the catalogue opens it, and the first sheet drawn as it prints.
        auto form = platform::createForm<TfrmLabel>(book.get());
        form->setWindowTitle(book->windowTitle() + u" - "_s + book->btnLabel->text());
        // The labels are taken from the catalogue grid, so they match the catalogue picture.
        form->Labels = lending::labelsOfGrid(*book->grdMain);
        ok &= snap(*form, form->size(), folder, u"labels-form"_s);
        const platform::LabelSheetLayout layout = form->SheetLayout();
        // The A4 size in millimetres is 210 × 297. At 4.4 dots per mm the sheet image is 924 ×
        // 1307 (1306.8 rounded by toSize).
        const QSizeF paper = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
        const double dotsPerMm = 4.4; // about 112 dpi: the whole sheet on a screen
        QImage sheet((paper * dotsPerMm).toSize(), QImage::Format_RGB32);
        // 4.4 dots per mm is 4400 dots per metre, so the PNG carries its true scale.
        sheet.setDotsPerMeterX(int(dotsPerMm * 1000));
        sheet.setDotsPerMeterY(int(dotsPerMm * 1000));
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 1, Qt::DashLine)); // where to cut
        // Every cell of the page gets a dashed outline from its millimetre rectangle scaled to
        // dots. The outlines are drawn before the labels so the labels paint over them.
        for (int i = 0; i < layout.perPage(); ++i) {
            const QRectF cell = platform::labelCellMm(layout, paper, i);
            painter.drawRect(QRectF(cell.topLeft() * dotsPerMm, cell.size() * dotsPerMm));
        }
        // The final 0 selects the first page of labels.
        platform::paintLabelPage(painter, layout, paper, dotsPerMm, form->Labels, 0);
        painter.end();
        const QString path = folder + u"/labels.png"_s;
        const bool saved = sheet.save(path);
        std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write",
                     qPrintable(path));
        ok &= saved;
    }
    {
        // The scan desk after a return, while it asks whom to lend the next item to. It saves
        // into the demo file, so it comes last.
        auto desk = platform::createForm<TfrmScan>(main.get());
        desk->setWindowTitle(main->btnScan->text());
        desk->resize(820, 640);
        desk->show();
        settle(300);
        const auto scan = [&desk](const QString& number) {
            desk->edtScan->setText(number);
            QTest::keyClick(desk->edtScan, Qt::Key_Return);
        };
        // The lent item's number is scanned first, then a bare Return is sent, then the free
        // item's number is scanned. The desk then waits for a person, chosen by the first three
        // letters of the py of the first person in usr order who has one.
        scan(pick(dm, u"select ono from base_book where oid = "_s + lentItem));
        QTest::keyClick(desk->edtScan, Qt::Key_Return);
        scan(pick(dm, u"select ono from base_book where oid = "_s + freeItem));
        const QString pinyin =
            pick(dm, u"select py from base_usr where py <> '' order by usr limit 1"_s);
        QTest::keyClicks(desk->edtPy, pinyin.left(3));
        QTest::keyClick(desk->edtPy, Qt::Key_Return);
        settle(600);
        ok &= save(*desk, folder, u"scan-desk"_s);
        desk->close();
    }

    main->close();
    // Exits 1 if any picture or sheet failed to save. A reminders PDF that could not be written
    // does not change the code.
    return ok ? 0 : 1;
}
