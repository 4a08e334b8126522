#include "TForm1.h"

#include <QFileInfo>
#include <QGuiApplication>

#include "core/net/UpdateFiles.h"
#include "core/net/UpdateList.h"
#include "platform/SelfRemoval.h"

namespace zarnic::updater {

TForm1::TForm1(const UpdaterSetup& setup, QString ownPath, QStringList arguments)
    : viewUp(setup), download(setup, viewUp, erori), ownPath_(std::move(ownPath)), arguments_(std::move(arguments)) {
    setObjectName("Form1");
    setWindowTitle("Actualizare");
    // The end of a download is told while the clerk may be back at work in the program.
    erori.setAttribute(Qt::WA_ShowWithoutActivating);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Opreste1 = PopupMenu1->addAction("Inchide.");
    Opreste1->setObjectName("Opreste1");
    connect(Opreste1, &QAction::triggered, this, &TForm1::Opreste1Click);

    // Without a notification area (some desktops, offscreen runs) the icon shows nowhere; the
    // check and its windows run all the same.
    Cia = new QSystemTrayIcon(QIcon(":/zarnic.png"), this);
    Cia->setObjectName("Cia");
    Cia->setToolTip("Actualizare");
    Cia->setContextMenu(PopupMenu1);
    connect(&download, &TDownload::trayText, Cia, &QSystemTrayIcon::setToolTip);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(setup.startPause);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(&viewUp, &TViewUp::closed, this, [this] { endRun(true); });
#if QT_CONFIG(sessionmanager)
    // The session ends (log-off, shut-down): as "Inchide.", so that a download on its way is
    // removed while the system still waits for the answer, not left for the next start.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TForm1::Opreste1Click);
#endif
}

void TForm1::start() {
    // What an updater ended on its way left behind (the system ends it at log-off).
    removeUpdateLeftovers(QFileInfo(ownPath_).absolutePath());
    if (QSystemTrayIcon::isSystemTrayAvailable()) Cia->show();
    Timer1->start();
}

void TForm1::Timer1Timer() {
    Timer1->stop();
    if (arguments_.size() < 4) return endRun(false);
    const QFileInfo own(ownPath_);
    download.startCheck({own.absolutePath(), arguments_[0], scaledVersion(arguments_[1]), arguments_[2], arguments_[3]});
}

void TForm1::Opreste1Click() {
    Timer1->stop();
    download.stop();
    Cia->setToolTip("Inchidere Actualizare.");
    endRun(true);
}

void TForm1::bringForward() {
    for (QWidget* window : {static_cast<QWidget*>(&download), static_cast<QWidget*>(&viewUp)}) {
        if (!window->isVisible()) continue;
        // Raised, not activated: the program that started the updater again has the keyboard.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        return;
    }
}

void TForm1::endRun(bool removeSelf) {
    // Stopped first, so that a Closer still pending cannot call endRun() a second time through
    // closed().
    viewUp.Closer->stop();
    viewUp.hide();
    if (removeSelf) platform::removeOwnExecutable(ownPath_);
    emit ended();
}

}  // namespace zarnic::updater
