// Program entry: the data module, then the main window, then the message loop.
#include "MainU.h"
#include "dmU.h"
#include "framework/BaseU.h"
#include "lending/BookU.h"
#include "platform/os/WebEngineSetup.h"
#include "platform/os/WebPage.h"

#include <QApplication>
#include <QScreen>
#include <QStatusBar>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// With QUILLET_STARTUP_PROBE=catalogue, the memory benchmark has the catalogue opened once
// the page is ready, as a user would: row limit 50000, refreshed, scrolled to the end once.
// It prints "catalogue ROWS STATEMENT", keeps everything open a moment so the figure can be
// read, and ends.
void probeCatalogue(TfrmMain& window) {
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [poll] {
        TfrmBook* book = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<TfrmBook*>(widget);
                candidate && candidate->isVisible())
                book = candidate;
        }
        if (!book)
            return;
        poll->stop();
        book->cbTop->setCurrentIndex(book->cbTop->findText(u"50000"_s));
        book->btnRefresh->Click();
        book->grdMain->view()->scrollToBottom();
        book->grdMain->view()->viewport()->repaint();
        std::printf("catalogue %lld %s\n", static_cast<long long>(book->ADOQueryMain.recordCount()),
                    qUtf8Printable(book->SqlText));
        std::fflush(stdout);
        QTimer::singleShot(1000, [] { QCoreApplication::exit(0); });
    });
    poll->start(10);
    window.btnBook->Click(); // modal: the poll runs inside its loop
}

// With QUILLET_STARTUP_PROBE set, the start-up benchmark learns when the main window is on
// screen with the loop idle ("window") and when its web page is ready ("page"), as monotonic
// nanoseconds on standard output; the program then ends without closing the window, so
// nothing is written.
void probeStartup(TfrmMain& window) {
    const auto stamp = [](const char* what) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("%s %lld\n", what,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
    };
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, stamp] {
        if (window.windowHandle() && window.windowHandle()->isExposed()) {
            poll->stop();
            stamp("window");
        }
    });
    poll->start(0);
    const bool catalogue = qEnvironmentVariable("QUILLET_STARTUP_PROBE") == u"catalogue"_s;
    QObject::connect(window.WebBrowser1, &platform::WebPage::pageReady, &window,
                     [stamp, catalogue, &window] {
                         stamp("page");
                         if (catalogue)
                             QTimer::singleShot(0, &window, [&window] { probeCatalogue(window); });
                         else
                             QCoreApplication::exit(0);
                     });
}

} // namespace

int main(int argc, char* argv[]) {
    // The program's own arguments as typed, read before the application object takes the
    // toolkit's options (-style, -platform, ...) out of argv: with `quillet -style Fusion
    // showsql` the first argument is "-style", so no showsql.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    platform::prepareWebEngine();
    QApplication application(argc, argv);
    application.setFont(framework::formFont());

    Tdm dm(QCoreApplication::applicationFilePath(), arguments);
    // The user has been told; there is nothing to work in without the database.
    if (!dm.DataModuleCreate())
        return 1;

    auto frmMain = platform::createForm<TfrmMain>(nullptr);
    // Maximised also where no window manager does it for us.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frmMain->setGeometry(screen->availableGeometry());
    if (qEnvironmentVariableIsSet("QUILLET_STARTUP_PROBE"))
        probeStartup(*frmMain);
    frmMain->showMaximized();
    // The day's backup once the window is up, on a thread of its own, so a large file holds up
    // neither the start nor the work; a failure is only reported in the status bar.
    std::unique_ptr<QThread> backup;
    QString problem;
    QTimer::singleShot(0, frmMain.get(), [&, main = frmMain.get()] {
        backup.reset(QThread::create(
            [&problem, string = dm.ADOConnectionMain.connectionString(), appDir = dm.AppDir] {
                problem = Tdm::MakeDailyBackup(string, appDir);
            }));
        QObject::connect(backup.get(), &QThread::finished, main, [&problem, main] {
            if (!problem.isEmpty())
                main->StatusBar1->showMessage(problem);
        });
        backup->start(QThread::LowPriority);
    });
    const int result = application.exec();
    if (backup)
        backup->wait(); // a backup under way is finished, never cut off
    return result;
}
