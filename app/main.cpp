// Program entry: the data module, then the main window, then the message loop.
#include "MainU.h"
#include "dmU.h"
#include "framework/BaseU.h"
#include "platform/WebEngineSetup.h"
#include "platform/WebPage.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>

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
    return application.exec();
}
