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

QStringList PackOncePerDay(storage::Database& db, const Settings& settings, const QDate& today,
                           const std::function<void(double share)>& advanced) {
    const qint64 day = dayNumber(today);
    const qint64 lastPack = settings.ReadSettingNum("CONST", "LASTPACK") / 10000;
    if (lastPack == day) return {};
    settings.WriteSettingNum("CONST", "LASTPACK", day * 10000);
    // A table nobody changed since it was last found without deleted rows is not read. One
    // that is read gives its largest keys on the way: the counters' step then need not read it.
    std::vector<storage::Database::PackRequest> requests;
    for (const std::string& table : schema::tableList())
        requests.push_back({table, settings.ReadSetting(kCleanTablesSection, QString::fromStdString(table)).toStdString(),
                            IdKeyColumns(table)});
    const std::vector<storage::Database::PackOutcome> outcomes = db.packTables(requests, advanced);
    KeepLargestKeys(settings, requests, outcomes);
    QStringList held;
    QList<std::pair<QString, QString>> newMarks;  // written together: one flush of the settings
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const QString table = QString::fromStdString(requests[i].table);
        if (!outcomes[i].failure.empty()) held << table;
        else if (outcomes[i].cleanMark != requests[i].cleanMark)
            newMarks.emplace_back(table, QString::fromStdString(outcomes[i].cleanMark));
    }
    if (!newMarks.isEmpty()) IniFile(settings.sharedFilePath()).write(kCleanTablesSection, newMarks);
    // Another computer had some tables open: the next start packs them.
    if (!held.isEmpty()) settings.WriteSettingNum("CONST", "LASTPACK", lastPack * 10000);
    return held;
}

}  // namespace zarnic
