#include "StartupSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/net/UpdateFiles.h"
#include "core/net/UpdateSignature.h"
#include "core/services/IniFile.h"
#include "core/services/Schema.h"
#include "core/services/WorkFiles.h"

namespace zarnic {

namespace {

// Whole days since 30 December 1899, the day numbering the settings keep.
qint64 dayNumber(const QDate& date) { return QDate(1899, 12, 30).daysTo(date); }

// Each table's mark as the daily pack last left it without deleted rows (Database::packTable).
const QString kCleanTablesSection = QStringLiteral("PACK");

}  // namespace

PendingUpdate pendingUpdate(const QString& programFolder, const QByteArray& publicKey) {
    const QDir folder(programFolder);
    const QString update = folder.filePath(pendingUpdateFileName());
    const QString signatureFile = folder.filePath(pendingUpdateSignatureName());
    if (!QFile::exists(update)) return {};
    QFile signature(signatureFile);
    const QByteArray listed = signature.open(QIODevice::ReadOnly) ? signature.read(1024) : QByteArray();
    if (fileSignatureMatches(update, listed, publicKey)) return {update, false};
    QFile::remove(update);
    QFile::remove(signatureFile);
    return {{}, true};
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
    std::vector<std::pair<std::string, double>> weights;  // table, its file's size
    double total = 0;
    for (const std::string& table : schema::tableList()) {
        double size = 1.0;  // an empty file still costs its opening
        try {
            size += static_cast<double>(QFileInfo(QString::fromStdString(db.tablePath(table))).size());
        } catch (const storage::StorageError&) {
            // a table that cannot be used fails below, where it is reported
        }
        weights.emplace_back(table, size);
        total += size;
    }
    QStringList held;
    QList<std::pair<QString, QString>> newMarks;  // written together: one flush of the settings
    double before = 0;
    for (const auto& [table, weight] : weights) {
        const auto report = [&, weight = weight](double share) {
            if (advanced) advanced((before + share * weight) / total);
        };
        try {
            // A table nobody changed since it was last found without deleted rows is not read.
            const QString key = QString::fromStdString(table);
            const std::string cleanMark = settings.ReadSetting(kCleanTablesSection, key).toStdString();
            const auto outcome = schema::PackTable(db, db.tablePath(table), cleanMark, report);
            if (outcome.cleanMark != cleanMark) newMarks.emplace_back(key, QString::fromStdString(outcome.cleanMark));
        } catch (const storage::StorageError&) {
            held << QString::fromStdString(table);
        }
        before += weight;
        if (advanced) advanced(before / total);
    }
    if (!newMarks.isEmpty()) IniFile(settings.sharedFilePath()).write(kCleanTablesSection, newMarks);
    // Another computer had some tables open: the next start packs them.
    if (!held.isEmpty()) settings.WriteSettingNum("CONST", "LASTPACK", lastPack * 10000);
    return held;
}

}  // namespace zarnic
