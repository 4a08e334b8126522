/*
 * Lets the user save the data folder to an archive or put an archive in its place, and makes the
 * backup of a closing run. Each button leads to a handler that asks and checks while the dialog is
 * visible, hides it, hands the work to writeBackup or restoreBackup and turns the outcome into a
 * message. AutoBackup is the shared writing step: SaveDate calls it for a chosen file,
 * BackupAtClose for a name worked out from the state of the run. A restore reports back through
 * restored_, which ShowBackupDialog clears before exec() and returns after it.
 */
#include "TForm21.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/backup/DataBackup.h"
#include "core/services/WorkFiles.h"
#include "storage/FolderFiles.h"
#include "ui/kit/FileChoice.h"
#include "ui/kit/Handlers.h"
#include "ui/kit/TContor.h"
#include "ui/kit/TErori.h"

namespace zarnic {

namespace {

const QString kArchiveFilter = QStringLiteral("Salvare Zarnic (*.zrn)");
// Goes to FileChoice together with the filter above, so both must name the same extension.
const QString kArchiveSuffix = QStringLiteral("zrn");

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Tells whether two paths name one folder, with links and ".." resolved. canonicalFilePath() gives
// an empty string for a folder that does not exist, so such a path is compared by its cleaned
// absolute form; otherwise two different missing folders would both be empty and count as equal.
bool sameFolder(const QString& a, const QString& b) {
    const auto canonical = [](const QString& folder) {
        const QString real = QFileInfo(folder).canonicalFilePath();
        return real.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : real;
    };
    return canonical(a).compare(canonical(b), Qt::CaseInsensitive) == 0;
}

// Compares the text of the paths, so neither has to exist. The '/' added to the folder keeps a
// neighbour out: "C:/Zarnic2/x" starts with "C:/Zarnic" but not with "C:/Zarnic/". The folder
// itself counts as inside.
bool isInside(const QString& path, const QString& folder) {
    const QString inner = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString outer = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return inner.compare(outer, Qt::CaseInsensitive) == 0 || inner.startsWith(outer + '/', Qt::CaseInsensitive);
}

// Removes the work folder of a run in an opened archive, at its end. Two things of the run
// still hold it, and on Windows either keeps a folder from being removed: the current folder
// of the process, which start-up put there, and the lock file of the data folder, which the
// run's connection keeps open until the program ends - a deleted file that is still open keeps
// its name in its folder. The lock file is opened so that it may be moved: it is moved out
// beside the work folder and deleted there, and vanishes once the connection closes it.
bool removeWorkFolder(const QString& folder, const QString& dataFolder) {
    const QString parent = QFileInfo(folder).absolutePath();
    if (isInside(QDir::currentPath(), folder)) QDir::setCurrent(parent);
    const QString lock = QDir(dataFolder).filePath(storage::kLockFileName);
    // A data folder outside the work folder keeps its lock file, which is then not in the way of
    // the removal.
    if (isInside(lock, folder) && QFileInfo::exists(lock)) {
        const QString name = QFileInfo(folder).fileName() + "." + storage::kLockFileName;
        QString aside = QDir(parent).filePath(name);
        // QFile::rename does not overwrite, so a free name is needed. For a work folder "W" and a
        // lock file "L" the tries are "W.L", "W.L1", "W.L2" and so on.
        for (int n = 1; QFileInfo::exists(aside); ++n) aside = QDir(parent).filePath(name + QString::number(n));
        if (QFile::rename(lock, aside)) QFile::remove(aside);
    }
    return DelDir(folder);
}

QPushButton* largeButton(const char* name, const QString& caption, QStyle::StandardPixmap icon, QWidget* parent) {
    auto* button = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    button->setObjectName(name);
    button->setIconSize(QSize(32, 32));
    button->setMinimumHeight(56);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then start
    // a save or a restore.
    button->setAutoDefault(false);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

}  // namespace

TForm21::TForm21(Session& session, TErori& erori, TContor& contor)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      session_(session),
      erori_(erori),
      contor_(contor) {
    setObjectName("Form21");
    setWindowTitle("Copie - inlocuieste baza de date");
    SaveBut = largeButton("SaveBut", "Salveaza o copie a datelor", QStyle::SP_DialogSaveButton, this);
    LoadBut = largeButton("LoadBut", "Incarca o salvare anterioara", QStyle::SP_DialogOpenButton, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(10);
    layout->addWidget(SaveBut);
    layout->addWidget(LoadBut);
    setFixedWidth(380);
    // The size hint counts the buttons only once they are in the layout, so the height is fixed
    // last.
    setFixedHeight(sizeHint().height());
    connectHandler(SaveBut, &QPushButton::clicked, this, &TForm21::SaveDate);
    connectHandler(LoadBut, &QPushButton::clicked, this, &TForm21::LoadDate);
}

// The same form can be shown again, so the answer of an earlier showing is cleared first. Both
// handlers end with reject(), so the code returned by exec() cannot tell a restore from a save;
// restored_ can.
bool TForm21::ShowBackupDialog() {
    restored_ = false;
    LoadBut->setEnabled(!session_.state.backupMode());
    exec();
    return restored_;
}

void TForm21::SaveDate() {
    const QString archive = FileChoice::save(this, "Unde salvam datele ?", kArchiveFilter, kArchiveSuffix);
    // An empty name means that no file was chosen; the dialog stays open for another try.
    if (archive.isEmpty()) return;
    const QString folder = QFileInfo(archive).absolutePath();
    // sameFolder also recognises the data folder when it is reached through a link or spelled
    // differently, which a plain comparison of the texts would miss.
    if (sameFolder(folder, session_.state.dataFolder) || sameFolder(folder, session_.state.localDataFolder)) {
        erori_.Mesaj("Salvare date", "Nu puteti salva aici!", MessageKind::Error, MessageButton::OK);
        return;
    }
    if (QFileInfo::exists(archive)) {
        if (erori_.Mesaj("Atentionare", "Vreti sa inlocuiti salvarea " + shown(archive) + "?", MessageKind::Warning,
                         MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
            return;
        // The earlier archive is replaced only by a complete new one; here it must at least
        // be one the program may replace.
        if (!canWriteArchive(archive)) {
            erori_.Mesaj("Salvare", "Fisierul " + shown(archive) + " nu poate fi sters?", MessageKind::Error,
                         MessageButton::OK);
            return;
        }
    }
    // The questions and refusals are over by now. AutoBackup has already told of a failure, so
    // only success needs a message here, and reject() ends the dialog either way.
    hide();
    if (AutoBackup(archive))
        erori_.Mesaj("Informatie", "Salvare incheiata cu succes !", MessageKind::Information, MessageButton::OK);
    reject();
}

// The warning comes first, then the refusal for a network database, then the choice of the file,
// so no data is touched before restoreBackup. An early return leaves the dialog open; once it is
// hidden, each outcome ends in reject().
void TForm21::LoadDate() {
    const QString title = "Incarcare date";
    if (erori_.Mesaj(title,
                     "Prin preluarea datelor dintr-o salvare anterioara,\rse sterg datele curente si sunt inlocuite cu "
                     "cele din salvare!\rContinuam operatiunea?",
                     MessageKind::Warning, MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    if (session_.state.serverMode()) {
        // Other computers work on that folder; pulling it from under them would lose their work.
        erori_.Mesaj(title,
                     "\rBaza de date din retea nu poate fi inlocuita de aici!\rIncarcati salvarea pe calculatorul "
                     "pe care se afla baza de date.",
                     MessageKind::Error, MessageButton::OK);
        return;
    }
    const QString archive = FileChoice::open(this, "Indicati o salvare Zarnic!", kArchiveFilter, kArchiveSuffix);
    if (archive.isEmpty()) return;
    if (!QFileInfo(archive).isFile()) {
        erori_.Mesaj("Eroare", "Salvarea " + shown(archive) + " nu exista !", MessageKind::Error, MessageButton::OK);
        return;
    }
    hide();
    const RestoreResult result = restoreBackup(*session_.db, session_.state.programFolder, archive, &contor_);
    switch (result.outcome) {
    case RestoreResult::Outcome::Restored:
        erori_.Mesaj("Informatie", "Restaurare incheiata cu succes !\r\nVa rog sa porniti programul din nou !",
                     MessageKind::Information, MessageButton::OK);
        // Set for this outcome alone, because it makes the main window close the program. After
        // the others the run goes on.
        restored_ = true;
        break;
    case RestoreResult::Outcome::NoUnpackFolder:
        erori_.Mesaj(title, "Nu pot scrie pe harddisk!", MessageKind::Error, MessageButton::OK);
        break;
    case RestoreResult::Outcome::FolderInUse:
        erori_.Mesaj("Restaurare date",
                     "\rBaza de date este folosita de alt program!\rInchideti programul pe celelalte calculatoare si "
                     "reincercati.",
                     MessageKind::Error, MessageButton::OK);
        break;
    // This outcome and the next three lie with the archive, so they go through restoreFailed,
    // which advises choosing another one. The remaining failures concern the folders and have
    // messages of their own.
    case RestoreResult::Outcome::ArchiveDamaged:
        restoreFailed("Salvarea " + shown(archive) + " este deteriorata: nu am putut citi " + result.what + ".",
                      result.problem);
        break;
    case RestoreResult::Outcome::ArchiveNamesTwice:
        // For example "Cereri.dbf" beside "CERERI.DBF": where the file system ignores case, both
        // would land in one file.
        restoreFailed("Salvarea " + shown(archive) + " contine de doua ori fisierul " + result.what +
                          " (o data scris cu alte litere mari si mici),\rdeci nu se stie care dintre ele este cel bun.",
                      result.problem);
        break;
    case RestoreResult::Outcome::ArchiveWithoutTables:
        restoreFailed("Salvarea " + shown(archive) + " nu contine nici un tabel al registrului (Cereri.dbf, "
                                                     "Benef.dbf ...): nu este o salvare a datelor Zarnic.",
                      result.problem);
        break;
    case RestoreResult::Outcome::ArchiveUnusable:
        // The reason may be empty; the sentence then ends in a full stop instead of a colon and a
        // new line.
        restoreFailed("Salvarea " + shown(archive) + " nu poate fi folosita" +
                          (result.what.isEmpty() ? QString(".") : ":\r" + result.what),
                      result.problem);
        break;
    case RestoreResult::Outcome::NotReplaced:
        erori_.Mesaj("Restaurare date",
                     "Restaurare esuata!\rDatele curente nu au putut fi inlocuite si au ramas cele de dinainte.\r\r" +
                         result.problem,
                     MessageKind::Error, MessageButton::OK);
        break;
    }
    reject();
}

void TForm21::restoreFailed(const QString& whatIsWrong, const QString& detail) {
    // The message breaks its lines with '\r', so each '\n' in the detail becomes one, on a copy
    // because the parameter is const. An empty detail adds no blank line at the end.
    erori_.Mesaj("Restaurare date",
                 "Restaurare esuata!\r" + whatIsWrong + "\rDatele curente au ramas neschimbate; alegeti alta salvare." +
                     (detail.isEmpty() ? QString() : "\r\r" + QString(detail).replace('\n', '\r')),
                 MessageKind::Error, MessageButton::OK);
}

bool TForm21::AutoBackup(const QString& archive) {
    const BackupResult result = writeBackup(*session_.db, session_.state.machineFolder, archive, &contor_);
    switch (result.outcome) {
    case BackupResult::Outcome::Written:
        return true;
    case BackupResult::Outcome::NoWorkingCopy:
        erori_.Mesaj("Salvare", "Nu pot scrie pe harddisk!!", MessageKind::Error, MessageButton::OK);
        return false;
    case BackupResult::Outcome::ArchiveNotWritten:
        erori_.Mesaj("Salvare", "Nu pot scrie in " + shown(archive) + "!\r" + result.problem, MessageKind::Error,
                     MessageButton::OK);
        return false;
    }
    return false;
}

void TForm21::BackupAtClose() {
    const RunState& state = session_.state;
    // An archive that did not unpack whole is never written over: it still holds what this
    // run could not read.
    const bool besideDamaged = state.backupMode() && !state.openedBackupWhole;
    // Three targets are possible: a normal run takes a name made from the CALESALVARI setting and
    // today's date, an opened archive that unpacked whole is written back to itself, and one that
    // did not gets a modified name.
    const QString archive =
        !state.backupMode() ? automaticBackupArchive(session_.settings->ReadMachineSetting("CALESALVARI").trimmed(),
                                                     QDate::currentDate())
        : besideDamaged     ? modifiedArchiveName(state.openedBackup)
                            : state.openedBackup;
    // Checked before any archive is built. In backup mode this return also leaves the work folder,
    // with the run's changes, where it is.
    if (!canWriteArchive(archive)) {
        erori_.Mesaj("Salvare", "Nu pot scrie in " + shown(archive) + "!", MessageKind::Error, MessageButton::OK);
        return;
    }
    // A work folder whose archive failed stays: it holds the run's changes.
    if (!AutoBackup(archive) || !state.backupMode()) return;
    // In backup mode the program folder is itself the work folder. Closing steps that come later,
    // such as deleteOldManualFiles of the main window, may find it gone.
    removeWorkFolder(state.programFolder, state.dataFolder);
    if (besideDamaged)
        erori_.Mesaj("Salvare modificari",
                     "\rModificarile au fost salvate in " + shown(archive) + ".\rSalvarea deteriorata " +
                         shown(state.openedBackup) + " a ramas neschimbata.",
                     MessageKind::Information, MessageButton::OK);
}

}  // namespace zarnic
