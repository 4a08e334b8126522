/*
 * Checks the server for a newer program version, offers it to the clerk and downloads it on
 * acceptance. A single-shot timer starts the check, which fetches the list, turns it into an
 * UpdateCode and shows the result in the TViewUp window. Only a newer version opens this dialog,
 * and only its accept button leads to the download. Both fetches share one transfer object, whose
 * progress signal drives the bar and the tray text and whose stop request ends the check early.
 */
#include "TDownload.h"

#include <QBuffer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "core/net/UpdateDownload.h"
#include "core/net/UpdateList.h"
#include "ui/kit/TErori.h"
#include "updater/TViewUp.h"

namespace zarnic::updater {

namespace {

QLabel* boldLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

TDownload::TDownload(const UpdaterSetup& setup, TViewUp& viewUp, TErori& erori, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      setup_(setup),
      viewUp_(viewUp),
      erori_(erori),
      transfer_(network_, setup.stallTime) {
    setObjectName("Download");
    // It waits for the clerk's answer without taking the keyboard from the program: keys typed
    // there meanwhile must not answer it. A click on it gives it the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle("Zarnic");
    setWindowIcon(QIcon(":/zarnic.png"));

    VerOld = boldLabel("VerOld", this);
    VerNou = boldLabel("VerNou", this);
    ModiList = new QPlainTextEdit(this);
    ModiList->setObjectName("ModiList");
    ModiList->setReadOnly(true);
    ModiList->setMinimumSize(380, 160);
    AcceptBut = new QPushButton("&Actualizeaza programul", this);
    AcceptBut->setObjectName("AcceptBut");
    AcceptBut->setDefault(true);
    DeclineBut = new QPushButton("&Nu ma intereseaza", this);
    DeclineBut->setObjectName("DeclineBut");
    // The two buttons only set the result of exec(); CheckUpTimer does the work that follows from
    // it.
    connect(AcceptBut, &QPushButton::clicked, this, &QDialog::accept);
    connect(DeclineBut, &QPushButton::clicked, this, &QDialog::reject);

    auto* versions = new QGridLayout;
    versions->addWidget(new QLabel("Versiunea dumneavoastra :", this), 0, 0);
    versions->addWidget(VerOld, 0, 1);
    versions->addWidget(new QLabel("A aparut versiunea", this), 1, 0);
    versions->addWidget(VerNou, 1, 1);
    versions->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AcceptBut);
    buttons->addWidget(DeclineBut);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(versions);
    layout->addSpacing(6);
    layout->addWidget(new QLabel("Modificari aduse programului:", this));
    layout->addWidget(ModiList, 1);
    layout->addLayout(buttons);
    // A dialog of fixed content: nothing to maximize or stretch.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    CheckUp = new QTimer(this);
    CheckUp->setObjectName("CheckUp");
    CheckUp->setSingleShot(true);
    CheckUp->setInterval(setup.checkPause);
    connect(CheckUp, &QTimer::timeout, this, &TDownload::CheckUpTimer);
    connect(&transfer_, &UpdateTransfer::progressed, this, [this](qint64 bytes) {
        // Rounds up to whole kilobytes: 1024 bytes count as 1 and 1025 as 2.
        const qint64 blocks = (bytes + 1023) / 1024;
        // QProgressBar ignores a value above its maximum, so the count is capped to keep the bar
        // full when more arrives than was announced. The tray text shows the uncapped count.
        viewUp_.Bar->setValue(static_cast<int>(std::min<qint64>(blocks, viewUp_.Bar->maximum())));
        emit trayText("Am preluat " + QString::number(blocks) + "Kb...");
    });
}

// Returns at once. The check begins after checkPause, and a second call before then replaces the
// run and restarts the pause.
void TDownload::startCheck(const UpdaterRun& run) {
    run_ = run;
    CheckUp->start();
}

// Covers both moments: a check still waiting for its timer never begins, and one already fetching
// is asked to stop, which CheckUpTimer then notices.
void TDownload::stop() {
    if (CheckUp->isActive()) CheckUp->stop();
    transfer_.requestStop();
}

UpdateCode TDownload::fetchList(QByteArray* list) {
    QBuffer buffer(list);
    buffer.open(QIODevice::WriteOnly);
    const QUrl url = updateListUrl(setup_.channel.server, run_.product, run_.county, run_.locality,
                                   versionText(run_.installedVersion));
    return transfer_.fetch(url, buffer, kUpdateListLimit, setup_.listDeadline);
}

void TDownload::CheckUpTimer() {
    CheckUp->stop();
    // Without this, a stop requested earlier would still count and end the new check.
    transfer_.clearStop();
    viewUp_.Descr->setText(updateStatusText(UpdateCode::Newer));
    viewUp_.Bar->setRange(0, 3);
    viewUp_.Bar->setValue(0);

    viewUp_.Bar->setMaximum(2);
    QByteArray list;
    UpdateCode code = fetchList(&list);
    UpdateOffer offer;
    // From the fetch, Newer only means that the list arrived. The branches below decide what it
    // says: an error page counts as a failed connection, and a list without this product as being
    // up to date.
    if (code == UpdateCode::Newer) {
        offer = readUpdateList(list, run_.product, run_.installedVersion);
        if (offer.errorPage) {
            code = UpdateCode::ConnectionFailed;
        } else if (!offer.productListed) {
            code = UpdateCode::Latest;
        } else {
            ModiList->setPlainText(offer.changes.join('\n'));
            VerOld->setText(versionText(run_.installedVersion));
            VerNou->setText(versionText(offer.newestVersion));
            // From here the bar counts kilobytes of the download. A negative size means that none
            // is known and the maximum stays as it was; a huge one is cut to what an int holds.
            if (offer.sizeKb >= 0) viewUp_.Bar->setMaximum(static_cast<int>(std::min<qint64>(offer.sizeKb, INT_MAX)));
            code = offer.newer ? UpdateCode::Newer : UpdateCode::Latest;
        }
    }
    result_ = code;
    viewUp_.Bar->setValue(std::min(3, viewUp_.Bar->maximum()));
    viewUp_.Descr->setText(updateStatusText(code));
    if (transfer_.stopRequested()) return;  // closed from the tray meanwhile
    viewUp_.slideIn();

    if (code == UpdateCode::Newer && exec() == QDialog::Accepted) {
        viewUp_.Bar->setValue(0);
        const UpdateCode downloaded =
            downloadUpdate(transfer_, offer, {run_.ownFolder, run_.product, run_.installedVersion},
                           setup_.channel.publicKey, setup_.downloadPace);
        // Leaves without a message and without starting Closer.
        if (downloaded == UpdateCode::Stopped) return;  // the updater is ending
        emit trayText("Finalizare actualizare...");
        // Here Newer stands for a successful download, and any other code for a failure.
        if (downloaded != UpdateCode::Newer) {
            erori_.Mesaj("Actualizare program", "\rEroare la actualizare!", MessageKind::Error, MessageButton::OK);
            viewUp_.hide();
            return;  // the updater stays in the tray until the user closes it
        }
        erori_.Mesaj("Actualizare program", "Redeschideti programul pentru a fi actualizat!", MessageKind::Warning,
                     MessageButton::OK);
    }
    // Reached when there is nothing newer, when the check failed, when the offer was declined and
    // after a successful download.
    viewUp_.Closer->start();
}

}  // namespace zarnic::updater
