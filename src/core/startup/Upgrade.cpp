#include "Upgrade.h"

#include <QDir>
#include <QFile>

#include "core/documents/EmbeddedFiles.h"

#include "core/records/RequestOperations.h"
#include "core/services/Schema.h"
#include "core/services/SchoolYears.h"

namespace zarnic {

namespace {

constexpr qint64 kScale = 10000;

void writeThresholds(Settings& settings, int section, qint64 incomeCeiling, qint64 voucherValue) {
    settings.WriteSettingNum(QString::number(section), "VENITMAX", incomeCeiling * kScale);
    settings.WriteSettingNum(QString::number(section), "VALTICHET", voucherValue * kScale);
}

}  // namespace

void UpgradeData(storage::Database& db, Settings& settings, const QDate& today, const QString& programFolder) {
    const qint64 version = settings.ReadSettingNum("CONST", "Versiune");
    // Every condition is taken before the version is rewritten; all comparisons are strict.
    const bool resetNegativeCounts = version < 10014;
    const bool thresholds530 = version < 10034;
    const bool thresholds633 = version < 10041;
    const bool thresholds660 = version < 10044;
    settings.WriteSettingNum("CONST", "Versiune", kProgramVersion);
    if (version < 10035) {
        // The termination decision of earlier versions is replaced by the current one.
        QFile::remove(QDir(settings.dataFolder()).filePath("DispIncetare.rtf"));
        ExtractMissingFiles(programFolder, settings.dataFolder(), settings);
    }
    if (version < 10039) writeThresholds(settings, selectedSchoolYear(settings, today), 557, 105);
    if (resetNegativeCounts) db.execute("UPDATE Cereri SET NRBENEFP = 0, TAJUTORP = 0 WHERE NRBENEFP < 0");
    if (thresholds530) writeThresholds(settings, today.year() - 1, 530, 100);
    if (thresholds633) writeThresholds(settings, selectedSchoolYear(settings, today), 633, 120);
    schema::AddReferatColumnIfMissing(db);
    if (thresholds660) {
        const int schoolYear = selectedSchoolYear(settings, today);
        writeThresholds(settings, schoolYear, 660, 133);
        RecalculateSchoolYear(db, schoolYear, 133);
    }
}

}  // namespace zarnic
