// Program entry: the data module, then the main window, then the message loop.
#include "MainU.h"
#include "dmU.h"
#include "framework/BaseU.h"
#include "platform/WebEngineSetup.h"

#include <QApplication>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <memory>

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
