// Zarnic: one running instance; every window made once, at entry; the splash window runs
// the start-up sequence and then the main window.
#include <QApplication>
#include <QCryptographicHash>

#include "app/ProgramWindows.h"
#include "platform/MachineInfo.h"
#include "platform/SingleInstance.h"
#include "ui/kit/QtSetup.h"
#include "ui/kit/WindowPlacement.h"

namespace {

void bringForward(QWidget* window) {
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zarnic");
    zarnic::setUpQt(app);
    // The splash window hides before the main window shows: the run ends when start-up says so.
    QApplication::setQuitOnLastWindowClosed(false);

    // One program per machine folder, which is per user: the same user starting it twice
    // gets the running one back.
    const QByteArray machine = zarnic::platform::machineFolder().toUtf8();
    zarnic::platform::SingleInstance instance(
        "Zarnic-" + QCryptographicHash::hash(machine, QCryptographicHash::Sha1).toHex().left(16));
    if (!instance.becomePrimary()) return 0;

    zarnic::ProgramWindows windows(QCoreApplication::applicationDirPath(), QCoreApplication::arguments().mid(1));
    zarnic::WindowPlacement::setMainStrip(&windows.form3);
    zarnic::WindowPlacement::placeEveryWindow();
    QObject::connect(&instance, &zarnic::platform::SingleInstance::activationRequested, [&] {
        bringForward(windows.form3.isVisible() ? static_cast<QWidget*>(&windows.form3) : &windows.form1);
    });
    windows.form1.show();
    return app.exec();
}
