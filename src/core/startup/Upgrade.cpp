/*
 * Brings a data folder from its recorded version up to kProgramVersion. UpgradeData reads the old
 * version once, applies the steps whose limit lies above it, and stores the new version partway
 * through. Steps either replace template files, write thresholds into a school year's settings
 * section or correct rows in the database. Their order matters, because later threshold writes
 * replace earlier ones in the same section.
 */
#include "Upgrade.h"

#include <QDir>
#include <QFile>

#include <initializer_list>

#include "core/documents/EmbeddedFiles.h"

#include "core/records/RequestOperations.h"
#include "core/services/Schema.h"
#include "core/services/SchoolYears.h"

namespace zarnic {

namespace {

constexpr qint64 kScale = 10000;

// Amounts arrive in whole units and are stored scaled: 660 is written as 6600000, in the section
// named after the year.
void writeThresholds(Settings& settings, int section, qint64 incomeCeiling, qint64 voucherValue) {
    settings.WriteSettingNum(QString::number(section), "VENITMAX", incomeCeiling * kScale);
    settings.WriteSettingNum(QString::number(section), "VALTICHET", voucherValue * kScale);
}

}  // namespace

void UpgradeData(storage::Database& db, Settings& settings, const QDate& today, const QString& programFolder) {
    const qint64 version = settings.ReadSettingNum("CONST", "Versiune");
    const QDir data(settings.dataFolder());
    // A template an upgrade replaces is deleted, then written again from the program's own.
    const auto replace = [&](std::initializer_list<const char*> files) {
        for (const char* file : files) QFile::remove(data.filePath(file));
        ExtractMissingFiles(programFolder, settings.dataFolder(), settings);
    };
    // The attendance annex of the first versions.
    if (version < 10010) {
        QFile::remove(data.filePath("Anexa2.xlsx"));
        ExtractResource("Anexa2", "MODEL", data.filePath("Anexa2.xlsx"));
    }
    // Every condition is taken before the version is rewritten; all comparisons are strict.
    const bool resetNegativeCounts = version < 10014;
    const bool thresholds530 = version < 10034;
    const bool thresholds633 = version < 10041;
    const bool thresholds660 = version < 10044;
    settings.WriteSettingNum("CONST", "Versiune", kProgramVersion);
    if (version < 10035) replace({"DispAcordare.xlsx", "DispStabilire.xlsx", "DispIncetare.rtf"});
    if (version < 10038) replace({"Anexa2.xlsx"});
    if (version < 10039) writeThresholds(settings, selectedSchoolYear(settings, today), 557, 105);
    if (resetNegativeCounts) db.execute("UPDATE Cereri SET NRBENEFP = 0, TAJUTORP = 0 WHERE NRBENEFP < 0");
    // This list is named from the calendar, not from the selected year: any date in 2024 gives
    // section "2023".
    if (thresholds530) writeThresholds(settings, today.year() - 1, 530, 100);
    if (thresholds633) writeThresholds(settings, selectedSchoolYear(settings, today), 633, 120);
    // Runs on every call, whatever the version.
    schema::AddReferatColumnIfMissing(db);
    if (thresholds660) {
        const int schoolYear = selectedSchoolYear(settings, today);
        writeThresholds(settings, schoolYear, 660, 133);
        // The recalculation takes the voucher value unscaled, unlike the settings.
        RecalculateSchoolYear(db, schoolYear, 133);
    }
}

}  // namespace zarnic
