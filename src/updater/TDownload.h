// TDownload: the news dialog ("Zarnic": the installed and the newest version, the change
// lines, accept or decline), and the check its CheckUp timer runs: fetch the list, read it,
// show the status window, offer the update and, on the user's word, download it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <optional>

#include "core/net/UpdateTransfer.h"
#include "updater/UpdaterSetup.h"

namespace zarnic {
class TErori;
}

namespace zarnic::updater {

class TViewUp;

// What the main program told the updater, and where the updater lives.
struct UpdaterRun {
    QString ownFolder;
    QString product;
    qint64 installedVersion = 0;
    QString county;
    QString locality;
};

class TDownload : public QDialog {
    Q_OBJECT
public:
    TDownload(const UpdaterSetup& setup, TViewUp& viewUp, TErori& erori, QWidget* parent = nullptr);

    QLabel* VerOld;
    QLabel* VerNou;
    QPlainTextEdit* ModiList;
    QPushButton* AcceptBut;
    QPushButton* DeclineBut;
    QTimer* CheckUp;

    // Starts the pause before the check.
    void startCheck(const UpdaterRun& run);
    // The tray menu's "Inchide.": a check still to come never starts, a running exchange stops.
    void stop();
    // The result of the check, once it has run.
    std::optional<UpdateCode> result() const { return result_; }

signals:
    // The tray icon's tooltip.
    void trayText(const QString& text);

private slots:
    void CheckUpTimer();

private:
    UpdateCode fetchList(QByteArray* list);

    const UpdaterSetup& setup_;
    TViewUp& viewUp_;
    TErori& erori_;
    QNetworkAccessManager network_;
    UpdateTransfer transfer_;
    UpdaterRun run_;
    std::optional<UpdateCode> result_;
};

}  // namespace zarnic::updater
