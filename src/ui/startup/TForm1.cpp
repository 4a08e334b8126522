/*
 * Shows the splash window and, from a timer started when it appears, runs the whole start-up in
 * one pass. The sequence first settles the folders: it repairs an interrupted restore, starts a
 * pending update, then picks an opened archive, a server folder or the local data. Only then does
 * it open the settings and the database for the chosen folder, upgrade and pack the data, and
 * start the updater. Results go into the RunState shared through the session, while the window
 * itself owns the settings and the database. When the sequence succeeds the main window runs, and
 * the application quits after it.
 */
#include "TForm1.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "core/backup/BackupArchive.h"
#include "core/backup/DataBackup.h"
#include "core/documents/EarlierModels.h"
#include "core/documents/EmbeddedFiles.h"
#include "core/net/UpdateFiles.h"
#include "core/services/ChangeLog.h"
#include "core/services/Counters.h"
#include "core/services/IniFile.h"
#include "core/services/Schema.h"
#include "core/services/WorkFiles.h"
#include "core/startup/StartupSteps.h"
#include "core/startup/Upgrade.h"
#include "platform/Desktop.h"
#include "platform/FileAssociation.h"
#include "platform/MachineInfo.h"
#include "storage/IndexStore.h"
#include "ui/kit/Handlers.h"
#include "ui/kit/TContor.h"
#include "ui/kit/TErori.h"
#include "ui/mainwindow/TForm3.h"

namespace zarnic {

namespace {

constexpr const char* kBackupSuffix = "ZRN";

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry, const QColor& color) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

}  // namespace

// Always four decimals, so trailing zeros stay: 10046 gives "1.0046" and 10050 gives "1.0050".
QString programVersionText() { return QString::number(kProgramVersion / 10000.0, 'f', 4); }

// Builds only the window. The settings and the database do not exist until RunStartup makes them,
// so settings() and Sx() must not be called earlier. state_ refers to the session's own RunState,
// not to a copy, so what start-up writes there is visible through the session.
TForm1::TForm1(Session& session, TErori& erori, TContor& contor, TForm3& form3, QString programFolder,
               QStringList arguments, QByteArray updatePublicKey)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      launchFolder_(std::move(programFolder)),
      arguments_(std::move(arguments)),
      updatePublicKey_(std::move(updatePublicKey)),
      session_(session),
      erori_(erori),
      contor_(contor),
      form3_(form3),
      state_(session.state) {
    setObjectName("Form1");
    setWindowTitle("Zarnic");
    setWindowIcon(QIcon(":/zarnic.png"));
    setFixedSize(394, 175);
    setCursor(Qt::WaitCursor);

    auto* picture = new QLabel(this);
    picture->setObjectName("Image1");
    picture->setGeometry(14, 20, 128, 128);
    picture->setPixmap(QPixmap(":/zarnic.png"));

    QLabel* title = label(this, "Title", "Zarnic", QRect(160, 14, 220, 56), Qt::white);
    QFont titleFont = title->font();
    titleFont.setPointSize(30);
    titleFont.setBold(true);
    title->setFont(titleFont);

    const QString version = "ver. " + programVersionText();
    // A dark copy of the version text, one pixel to the right and below the white one. It is
    // created first because later siblings are drawn above earlier ones, which makes it a shadow.
    Ver2 = label(this, "Ver2", version, QRect(163, 71, 200, 20), QColor(0, 0, 128));
    Ver1 = label(this, "Ver1", version, QRect(162, 70, 200, 20), Qt::white);
    QFont versionFont = Ver1->font();
    versionFont.setBold(true);
    Ver1->setFont(versionFont);
    Ver2->setFont(versionFont);

    Label5 = label(this, "Label5", "Incarcare date", QRect(162, 110, 220, 18), Qt::white);
    Bar1 = new QProgressBar(this);
    Bar1->setObjectName("Bar1");
    Bar1->setGeometry(162, 132, 214, 16);
    Bar1->setTextVisible(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    // Long enough for the splash window to paint once before the work starts.
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

TForm1::~TForm1() = default;

// Showing the window is what sets start-up going: nothing else here starts Timer1. The move puts
// the window's centre on the centre of the screen area that is free of taskbars.
void TForm1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    Timer1->start();
}

void TForm1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0x10, 0x2A, 0x78));
    gradient.setColorAt(1, Qt::black);
    painter.fillRect(rect(), gradient);
}

void TForm1::showStep(const QString& text) {
    Label5->setText(text);
    // Start-up runs inside one timer event, so without this call the new text would not be painted
    // until the whole sequence had ended.
    QCoreApplication::processEvents();
}

// Runs start-up and then the main window from the same timer event. A failed or refused start
// leaves `started` false, so the main window is skipped and only the quit remains.
void TForm1::Timer1Timer() {
    Timer1->stop();
    bool started = false;
    try {
        started = RunStartup();
    } catch (const std::exception& e) {
        // The splash stays on top of other windows and shows the wait cursor, so both are put away
        // before the message asks for an answer.
        unsetCursor();
        hide();
        erori_.Mesaj("Eroare", "\r" + QString::fromUtf8(e.what()), MessageKind::Error, MessageButton::OK);
    }
    if (started) runHandler([this] { form3_.RunMainWindow(); });
    QCoreApplication::quit();
}

// The order of the steps matters: each one relies on folders, settings or tables that an earlier
// one has settled. False means that the run must end without the main window; errors may also
// leave as exceptions, which Timer1Timer reports.
bool TForm1::RunStartup() {
    state_.userIdentity = platform::userIdentity();
    state_.administrationUnlocked = false;
    Bar1->setMaximum(100);

    state_.machineFolder = platform::machineFolder();
    state_.programFolder = launchFolder_;
    state_.dataFolder = state_.localDataFolder = QDir(state_.programFolder).filePath("Data");
    // Comes before the data folder is created or anything in it is opened, since the restore may
    // still have to put that folder's earlier contents back.
    if (!putBackInterruptedRestore()) return false;
    // The engine sorts in memory and keeps no scratch files; the folder is made for the
    // program's own work files all the same, and cleared of an earlier run's leftovers.
    MakePrivateDir(state_.programFolder);
    QDir().mkpath(state_.dataFolder);

    Settings local(state_.localDataFolder, state_.machineFolder);
    // Before its first write, which would leave the damage in place.
    recoverSharedSettings(local);
    // Written before backup mode can redirect programFolder, so the stored path is the folder of
    // the installed program and not the work folder of an opened archive.
    local.WriteMachineSetting("CALE", QDir::toNativeSeparators(state_.programFolder));
    local.WriteMachineSetting("VER", programVersionText());
    local.WriteSettingNum("71", "VER", kProgramVersion);

    // Ends this run before the database is opened, leaving the started update to go on alone.
    if (startPendingUpdate()) return false;

    state_.openedBackup.clear();
    // Only the first argument counts, and only when it names an existing file. The suffix is
    // compared in capitals, so "date.zrn" opens as an archive, while a file with another suffix is
    // forgotten below and the start is an ordinary one.
    if (!arguments_.isEmpty() && QFileInfo(arguments_.first()).isFile()) state_.openedBackup = arguments_.first();
    if (state_.backupMode() && QFileInfo(state_.openedBackup).suffix().toUpper() == kBackupSuffix) {
        if (!enterBackupMode()) return false;
    } else {
        state_.openedBackup.clear();
        // Double-clicking an archive then starts the program with it; a failure changes nothing here.
        platform::RegisterBackupType(kBackupSuffix, QCoreApplication::applicationFilePath(),
                                     QDir(state_.programFolder).filePath(kArchiveIconFile));
        chooseServerMode();
    }
    // Made only now because the data folder is final from here on; `local` was tied to the folder
    // known before the mode was chosen.
    settings_ = std::make_unique<Settings>(state_.dataFolder, state_.machineFolder);
    session_.settings = settings_.get();
    // The two folders differ only in server mode, as backup mode moves both together. The server's
    // settings file is a different one from the file checked above and needs its own check.
    if (state_.dataFolder != state_.localDataFolder) recoverSharedSettings(*settings_);

    showStep("Verific baza de date ...");
    Bar1->setValue(0);
    storage::Database::Options options;
    options.indexFolder = storage::keptIndexesFolder(state_.machineFolder.toStdString());
    sx_ = std::make_unique<storage::Database>(state_.dataFolder.toStdString(), std::move(options));
    // The session gets a plain pointer, as it did for the settings. This window keeps the
    // ownership, so it must outlive every use of either through the session.
    session_.db = sx_.get();
    schema::CreateTables(*sx_, schema::DamagedTableFiles::LeaveAlone);
    const QStringList damaged = reportDamagedTables();
    // A damaged log cannot take the start's rows: the start goes on without them.
    if (!damaged.contains("Log")) {
        TrimLog(*sx_);
        // The rejection was found before any table was open; updateRejection_ has carried the
        // reason here, where the log can take it.
        if (!updateRejection_.isEmpty()) AddLog(*sx_, *settings_, state_.userIdentity, "Actualizare stearsa: " + updateRejection_);
    }
    // Before the missing models are written: a model an earlier version left as .xls is
    // carried over first. Not from an archive only opened to be looked at, which may be a
    // stranger's: its models reach the office program only once the clerk restores it.
    if (!state_.backupMode()) ConvertEarlierModels(*sx_, *settings_, state_.userIdentity);
    ExtractMissingFiles(state_.programFolder, state_.dataFolder, *settings_);
    UpgradeData(*sx_, *settings_, QDate::currentDate(), state_.programFolder);
    // After the upgrade, which may write thresholds and local-authority data.
    session_.loadAuthority();
    dailyPack(damaged);
    form3_.setPanelText(1, state_.backupMode()
                                     ? "Lucru in salvarea: " + QFileInfo(state_.openedBackup).fileName().toUpper() + "."
                                     : "Lucru local.");
    ResetIdCounters(*settings_, *sx_);
    // Replaces the local text set above when the data folder is a server's.
    if (state_.serverMode()) form3_.setPanelText(1, "Lucru in retea: " + QDir::toNativeSeparators(state_.dataFolder));
    form3_.setWindowTitle("Zarnic  ver." + programVersionText());
    // Needs loadAuthority to have run, because the county and the locality are passed to the
    // updater.
    startUpdater();

    unsetCursor();
    hide();
    return true;
}

// Returns true only when the update program was really started. When there is none, or it cannot
// be started, the result is false and the normal start goes on. The reason for a rejected update
// is kept for RunStartup to log.
bool TForm1::startPendingUpdate() {
    const PendingUpdate update = pendingUpdate(state_.programFolder, updatePublicKey_);
    updateRejection_ = update.rejected ? update.reason : QString();
    if (update.path.isEmpty()) return false;
    const QString self = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    // The update receives the full path of the running executable as its single argument.
    return platform::startProgram(update.path, {self}, state_.programFolder);
}

void TForm1::startUpdater() {
    // Beside the executable even in backup mode: there are the libraries it loads, and the
    // folder where the next start looks for the update it downloads beside itself.
    const QString updater = QDir(launchFolder_).filePath(updaterFileName());
    // A file that cannot be replaced belongs to an updater still running: it is left alone.
    if (QFileInfo::exists(updater) && !QFile::remove(updater)) return;
    ExtractResource("UpDate", "UpDate", updater);
    // A freshly written file need not carry the right to be executed, so the owner's is added to
    // whatever permissions it has.
    QFile::setPermissions(updater, QFile::permissions(updater) | QFile::ExeOwner | QFile::ExeUser);
    const QString locality = session_.authority().locality.trimmed();
    // The arguments go by position. An empty locality is replaced by a word so that the fourth one
    // is never blank.
    platform::startProgram(updater,
                           {"71", programVersionText(), QString::number(session_.authority().countyIndex),
                            locality.isEmpty() ? "nespecificata" : locality},
                           launchFolder_);
}

// True lets start-up continue, either because no restore was cut short or because the earlier data
// is back in place. False comes before anything has been opened, so the half-replaced data is not
// worked on.
bool TForm1::putBackInterruptedRestore() {
    const InterruptedRestore restore = finishInterruptedRestore(state_.programFolder);
    const QString archive = QDir::toNativeSeparators(restore.archive);
    switch (restore.outcome) {
    case InterruptedRestore::Outcome::None:
        return true;
    case InterruptedRestore::Outcome::PutBack:
        erori_.Mesaj("Restaurare date",
                     "\rIncarcarea salvarii " + archive +
                         " nu s-a terminat: programul a fost oprit in timpul ei.\rDatele de dinainte au fost puse la "
                         "loc, asa cum erau; salvarea nu a fost incarcata.\rO puteti incarca din nou din Utilitare.",
                     MessageKind::Warning, MessageButton::OK);
        return true;
    // The only outcome that leaves the switch; the code below it is the failure path.
    case InterruptedRestore::Outcome::NotPutBack:
        break;
    }
    unsetCursor();
    hide();
    erori_.Mesaj("Restaurare date",
                 "\rIncarcarea salvarii " + archive + " nu s-a terminat, iar datele de dinainte nu pot fi puse la loc din " +
                     QDir::toNativeSeparators(QDir(state_.programFolder).filePath("DataBAK")) +
                     ".\rInchideti programele care folosesc fisiere din " + QDir::toNativeSeparators(state_.dataFolder) +
                     " si porniti programul din nou.\r\r" + restore.problem,
                 MessageKind::Error, MessageButton::OK);
    return false;
}

// Turns the run towards an unpacked copy of the archive: programFolder and both data folders move
// to the work folder, while launchFolder_ keeps pointing at the executable. False means that no
// work folder could be had and the run must end.
bool TForm1::enterBackupMode() {
    const QString workFolder = backupWorkFolder(state_.machineFolder);
    if (workFolder.isEmpty()) {
        const QString temporary = QDir(state_.machineFolder).filePath("TEMP");
        unsetCursor();
        hide();
        erori_.Mesaj("Deschidere Salvare", "\rNu pot scrie in " + QDir::toNativeSeparators(temporary) + " !", MessageKind::Error,
                      MessageButton::OK);
        return false;
    }
    state_.programFolder = workFolder;
    state_.dataFolder = state_.localDataFolder = QDir(workFolder).filePath("Data");
    const UnpackReport opened = OpenBackupCopy(state_.openedBackup, state_.dataFolder, &contor_);
    // Kept in the run state because work goes on with a damaged archive too, using whatever could
    // be read from it.
    state_.openedBackupWhole = opened.whole();
    if (!opened.whole())
        erori_.Mesaj("Deschidere Salvare",
                     "\rSalvarea " + QDir::toNativeSeparators(state_.openedBackup) +
                         " este deteriorata.\rNu am putut citi: " + unreadablePart(opened) +
                         ".\rLucrati doar cu datele care s-au putut citi. La inchidere, modificarile se salveaza in " +
                         QDir::toNativeSeparators(modifiedArchiveName(state_.openedBackup)) +
                         ",\riar salvarea deteriorata ramane neschimbata.\r\r" + opened.problems.join('\r'),
                     MessageKind::Warning, MessageButton::OK);
    QDir::setCurrent(workFolder);
    form3_.setPanelText(1, "Salvare: " + QDir::toNativeSeparators(state_.openedBackup));
    return true;
}

// Switches dataFolder to the configured server folder when that is complete. With none configured,
// or with an incomplete one, dataFolder stays local and the start goes on with it; the incomplete
// case is also reported.
void TForm1::chooseServerMode() {
    // The server is looked up in the local settings, so this has to run before settings_ is built
    // for the folder chosen here.
    const ServerFolder server = configuredServerFolder(Settings(state_.localDataFolder, state_.machineFolder));
    if (server.folder.isEmpty()) return;
    if (!server.complete) {
        erori_.Mesaj("Conectare server",
                     "Baza de date " + server.folder + "\r" + "NU este accesibila sau este incompleta!" + "\r" +
                         "Verificati conexiunea si baza si reporniti programul!",
                     MessageKind::Error, MessageButton::OK);
        return;
    }
    // localDataFolder is left alone, and the difference between the two tells RunStartup that a
    // second settings file needs checking.
    state_.dataFolder = server.folder;
}

void TForm1::dailyPack(const QStringList& damaged) {
    // The bar follows the bytes the pack works through, so that a long pack shows it moving;
    // the window repaints only when the bar has moved.
    constexpr int kSteps = 1000;
    Bar1->setMaximum(kSteps);
    const std::vector<UnpackedTable> unpacked =
        PackOncePerDay(*sx_, *settings_, QDate::currentDate(), damaged, [this](double share) {
            // Cut down to a whole step: a share of 0.4567 gives 456, and shares up to just under
            // 0.457 give the same position and cause no repaint.
            const int position = static_cast<int>(share * kSteps);
            if (position == Bar1->value()) return;
            Bar1->setValue(position);
            QCoreApplication::processEvents();
        });
    if (unpacked.empty()) return;
    QStringList names;
    for (const UnpackedTable& table : unpacked) names << table.table;
    // Tables that could not be packed do not stop the start. All of them are named, but only the
    // first one's reason is shown.
    erori_.Mesaj("Compactare tabele",
                 "\rCompactarea zilnica nu s-a putut face azi pentru " + names.join(", ") +
                     ". Nu trebuie facut nimic: se reia la urmatoarea pornire.\r" + unpacked.front().why,
                 MessageKind::Warning, MessageButton::OK);
}

// Returns the names as well as showing them, because RunStartup uses them to skip the log and
// hands them to the daily pack. With no damage the list is empty and no message appears.
QStringList TForm1::reportDamagedTables() {
    const std::vector<DamagedTable> damaged = DamagedTables(*sx_, *settings_);
    if (damaged.empty()) return {};
    QStringList names;
    for (const DamagedTable& table : damaged) names << table.table;
    const bool one = names.size() == 1;
    const storage::StorageError& first = damaged.front().why;
    // The technical detail is preferred, and the clerk's text stands in when there is none. Only
    // the first damaged table's error is quoted.
    const std::string& technical = first.detail().empty() ? first.clerkText() : first.detail();
    erori_.Mesaj("Tabele deteriorate",
                 QString(one ? "\rTabela %1 este deteriorata si nu poate fi modificata"
                             : "\rTabelele %1 sunt deteriorate si nu pot fi modificate")
                         .arg(names.join(", ")) +
                     "; programul arata ce se poate citi. Restaurati o salvare a bazei de date sau verificati "
                     "dosarul cu zarnic-cli check.\r" +
                     QString::fromStdString(technical),
                 MessageKind::Error, MessageButton::OK);
    return names;
}

// Checks the shared file of the given settings and stays silent when it is sound. In server mode
// it runs twice, once for the local file and once for the server's.
void TForm1::recoverSharedSettings(const Settings& settings) {
    const IniFile file(settings.sharedFilePath());
    const IniFile::Recovery recovery = file.keepOrRestoreGoodCopy();
    if (recovery.outcome == IniFile::Recovery::Outcome::Sound) return;
    const QString damaged = "\rFisierul de setari " + QDir::toNativeSeparators(file.path()) + " era deteriorat";
    const QString kept = " Cel deteriorat e pastrat ca " + QFileInfo(file.damagedCopyPath()).fileName() + ".";
    // With a good copy the clerk only has to check the data, hence a warning. Any other outcome
    // left here means that the data must be typed in again, hence an error.
    if (recovery.outcome == IniFile::Recovery::Outcome::FromGoodCopy)
        erori_.Mesaj("Setari deteriorate",
                     damaged + "; folosesc ultima copie buna, din " +
                         recovery.copyTime.toString("dd.MM.yyyy HH:mm") +
                         ".\rVerificati in Administrare datele primariei." + kept,
                     MessageKind::Warning, MessageButton::OK);
    else
        erori_.Mesaj("Setari deteriorate",
                     damaged + " si nu are o copie buna.\rIntroduceti din nou in Administrare datele primariei "
                               "si parola." + kept,
                     MessageKind::Error, MessageButton::OK);
}

}  // namespace zarnic
