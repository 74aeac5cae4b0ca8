// Program entry: the data module, then the main window, then the message loop.
#include "MainU.h"
#include "dmU.h"
#include "framework/BaseU.h"
#include "platform/os/WebEngineSetup.h"
#include "platform/os/WebPage.h"

#include <QApplication>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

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
    QObject::connect(window.WebBrowser1, &platform::WebPage::pageReady, &window, [stamp] {
        stamp("page");
        QCoreApplication::exit(0);
    });
}

} // namespace

int main(int argc, char* argv[]) {
    platform::prepareWebEngine();
    QApplication application(argc, argv);
    application.setFont(framework::formFont());

    Tdm dm(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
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
    // neither the start nor the work; a failure is only reported in the status bar. A server is
    // backed up by its administrator (quillet-db backup URL DEST), not by every desk.
    std::unique_ptr<QThread> backup;
    QString problem;
    if (dm.ServerUrl.isEmpty())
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
