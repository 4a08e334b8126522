#include "StartupSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/net/UpdateFiles.h"
#include "core/net/ReleaseStatement.h"
#include "core/net/UpdateSignature.h"
#include "core/services/Counters.h"
#include "core/services/IniFile.h"
#include "core/services/Schema.h"
#include "core/services/WorkFiles.h"
#include "core/startup/Upgrade.h"

namespace zarnic {

namespace {

// Whole days since 30 December 1899, the day numbering the settings keep.
qint64 dayNumber(const QDate& date) { return QDate(1899, 12, 30).daysTo(date); }

// Each table's mark as the daily pack last left it without deleted rows (Database::packTable).
const QString kCleanTablesSection = QStringLiteral("PACK");
// Each table's mark as the start last found it sound (Database::damage).
const QString kSoundTablesSection = QStringLiteral("VERIFICAT");
// The day the clerk was last told of tables the daily pack could not pack.
const QString kUnpackedToldKey = QStringLiteral("PACKAVERTIZAT");

}  // namespace

PendingUpdate pendingUpdate(const QString& programFolder, const QByteArray& publicKey) {
    // A download an updater left on its way (ended by the system) is never an update.
    removeUpdateLeftovers(programFolder);
    const QDir folder(programFolder);
    if (!QFileInfo(folder.filePath(pendingUpdateFileName())).isFile()) return {};
    // The file checked is the file started: a copy in a folder only this account can write,
    // so that nobody swaps the program folder's file between the check and the start.
    QTemporaryDir copy(QDir(QDir::tempPath()).filePath("Zarnic-update-XXXXXX"));
    const bool copied = copy.isValid() &&
                        QFile::copy(folder.filePath(pendingUpdateFileName()), copy.filePath(pendingUpdateFileName())) &&
                        (!QFile::exists(folder.filePath(pendingUpdateSignatureName())) ||
                         QFile::copy(folder.filePath(pendingUpdateSignatureName()), copy.filePath(pendingUpdateSignatureName())));
    const PendingUpdateCheck check =
        copied ? verifyPendingUpdate(copy.path(), kZarnicProductNumber, kProgramVersion, publicKey)
               : PendingUpdateCheck{PendingUpdateCheck::Outcome::Refused, {}, QStringLiteral("nu poate fi copiata pentru verificare")};
    if (check.outcome == PendingUpdateCheck::Outcome::Ready) {
        copy.setAutoRemove(false);  // the update is started from there, after this program has ended
        return {check.path, false, {}};
    }
    QFile::remove(folder.filePath(pendingUpdateFileName()));
    QFile::remove(folder.filePath(pendingUpdateSignatureName()));
    return {{}, true, check.reason};
}

QString backupWorkFolder(const QString& machineFolder) {
    const QString temporary = QDir(machineFolder).filePath("TEMP");
    for (int n = 1; n <= 99; ++n) {
        const QString candidate = QDir(temporary).filePath("DIR" + QString::number(n));
        // A folder that cannot be made is as unusable as one held by another program.
        if (DelDir(candidate) && QDir().mkpath(QDir(candidate).filePath("Data"))) return candidate;
    }
    return {};
}

ServerFolder configuredServerFolder(const Settings& localSettings) {
    ServerFolder server{localSettings.ReadMachineSetting("SERVER"), true};
    if (server.folder.isEmpty()) return server;
    for (const std::string& table : schema::tableList())
        if (!schema::hasTableFile(server.folder.toStdString(), table)) server.complete = false;
    return server;
}

std::vector<DamagedTable> DamagedTables(storage::Database& db, const Settings& settings) {
    std::vector<DamagedTable> damaged;
    QList<std::pair<QString, QString>> soundMarks;  // written together: one flush of the settings
    for (const std::string& table : schema::tableList()) {
        const QString name = QString::fromStdString(table);
        const std::string mark = db.hasTable(table) ? db.tableMark(table) : std::string();
        if (!mark.empty() && settings.ReadSetting(kSoundTablesSection, name).toStdString() == mark) continue;
        if (std::optional<storage::StorageError> why = db.damage(table)) {
            damaged.push_back({name, *why});
            continue;
        }
        if (!mark.empty()) soundMarks.append({name, QString::fromStdString(mark)});
    }
    if (!soundMarks.isEmpty()) IniFile(settings.sharedFilePath()).write(kSoundTablesSection, soundMarks);
    return damaged;
}

std::vector<UnpackedTable> PackOncePerDay(storage::Database& db, const Settings& settings, const QDate& today,
                                          const QStringList& damaged, const std::function<void(double share)>& advanced) {
    const qint64 day = dayNumber(today);
    const qint64 lastPack = settings.readInteger("CONST", "LASTPACK");
    if (lastPack == day) return {};
    settings.writeInteger("CONST", "LASTPACK", day);
    // A table nobody changed since it was last found without deleted rows is not read. One
    // that is read gives its largest keys on the way: the counters' step then need not read it.
    std::vector<storage::Database::PackRequest> requests;
    for (const std::string& table : schema::tableList())
        if (!damaged.contains(QString::fromStdString(table)))
            requests.push_back({table, settings.ReadSetting(kCleanTablesSection, QString::fromStdString(table)).toStdString(),
                                IdKeyColumns(table)});
    const std::vector<storage::Database::PackOutcome> outcomes = db.packTables(requests, advanced);
    KeepLargestKeys(settings, requests, outcomes);
    std::vector<UnpackedTable> unpacked;
    QList<std::pair<QString, QString>> newMarks;  // written together: one flush of the settings
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const QString table = QString::fromStdString(requests[i].table);
        if (outcomes[i].failure.empty()) {
            if (outcomes[i].cleanMark != requests[i].cleanMark)
                newMarks.emplace_back(table, QString::fromStdString(outcomes[i].cleanMark));
        } else if (requests[i].cleanMark.empty() || db.tableMark(requests[i].table) != requests[i].cleanMark) {
            // The clerk's sentence: the failure's first line; the lines under it are technical.
            unpacked.push_back({table, QString::fromStdString(outcomes[i].failure).section(u'\n', 0, 0)});
        }
    }
    if (!newMarks.isEmpty()) IniFile(settings.sharedFilePath()).write(kCleanTablesSection, newMarks);
    if (unpacked.empty()) return {};
    // Another computer had some tables open: the next start packs them.
    settings.writeInteger("CONST", "LASTPACK", lastPack);
    if (settings.readInteger("CONST", kUnpackedToldKey) == day) return {};
    settings.writeInteger("CONST", kUnpackedToldKey, day);
    return unpacked;
}

}  // namespace zarnic
