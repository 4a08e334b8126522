// TForm1 of the updater: never shown; it owns the tray icon (Cia) with its menu and the start
// timer, reads what the main program passed, and ends the run: the status window's Closer,
// or "Inchide." in the tray menu.
#pragma once

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "ui/kit/TErori.h"
#include "updater/TDownload.h"
#include "updater/TViewUp.h"
#include "updater/UpdaterSetup.h"

namespace zarnic::updater {

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // ownPath: the updater's executable; arguments: the command line after the program
    // (product number, installed version, county index, locality).
    TForm1(const UpdaterSetup& setup, QString ownPath, QStringList arguments);

    QSystemTrayIcon* Cia;
    QMenu* PopupMenu1;
    QAction* Opreste1;
    QTimer* Timer1;

    TViewUp viewUp;
    TErori erori;
    TDownload download;

    // Starts the run: Timer1, then the check.
    void start();
    // Another start of the updater asked for this one: its window on screen comes forward.
    void bringForward();

public slots:
    void Opreste1Click();

signals:
    // The run is over; the program should end.
    void ended();

private slots:
    void Timer1Timer();

private:
    void endRun(bool removeSelf);

    QString ownPath_;
    QStringList arguments_;
};

}  // namespace zarnic::updater
