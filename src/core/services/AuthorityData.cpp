/*
 * Moves one authority record between the settings store and memory, and supplies the fixed name
 * lists its two indexes point into. Identity data sits in one section shared by all school years,
 * while the two money limits sit in a section named after the year, so loading another year
 * changes only those limits. Amounts are stored as integers scaled by 10000 and held in memory as
 * doubles. Loading and saving must use the same keys and scale, or a saved record would not come
 * back.
 */
#include "AuthorityData.h"

#include "core/services/Settings.h"
#include "core/services/TextRules.h"

namespace zarnic {

namespace {

const QString kConstants = QStringLiteral("CONST");
// What the thresholds fall back to when the selected school year has none.
constexpr qint64 kDefaultIncomeLimit = 557 * 10000;
constexpr qint64 kDefaultVoucherValue = 105 * 10000;

// Works on the scaled form, so 5570000 gives 557.0, while 9999 (0.9999), zero or a negative number
// gives the fallback.
double threshold(qint64 scaled, qint64 fallback) { return (scaled < 10000 ? fallback : scaled) / 10000.0; }

}  // namespace

// Saved settings hold positions, from 0 for ALBA to 41 for BUCURESTI, so sorting or inserting
// names would change the county of existing data. The order is not strictly alphabetical: BRASOV
// precedes BRAILA.
const QStringList& countiesInOrder() {
    static const QStringList names = {
        "ALBA",      "ARAD",      "ARGES",     "BACAU",     "BIHOR",     "BISTRITA-NASAUD", "BOTOSANI",
        "BRASOV",    "BRAILA",    "BUZAU",     "CARAS-SEVERIN", "CALARASI", "CLUJ",        "CONSTANTA",
        "COVASNA",   "DAMBOVITA", "DOLJ",      "GALATI",    "GIURGIU",   "GORJ",            "HARGHITA",
        "HUNEDOARA", "IALOMITA",  "IASI",      "ILFOV",     "MARAMURES", "MEHEDINTI",       "MURES",
        "NEAMT",     "OLT",       "PRAHOVA",   "SATU-MARE", "SALAJ",     "SIBIU",           "SUCEAVA",
        "TELEORMAN", "TIMIS",     "TULCEA",    "VASLUI",    "VALCEA",    "VRANCEA",         "BUCURESTI"};
    return names;
}

const QStringList& localityTypes() {
    static const QStringList types = {"COMUNA", "ORASUL", "MUNICIPIUL"};
    return types;
}

AuthorityData AuthorityData::load(const Settings& settings, int schoolYear) {
    const QString year = QString::number(schoolYear);
    AuthorityData data;
    data.locality = settings.ReadSetting(kConstants, "LOCALIT");
    data.mayor = settings.ReadSetting(kConstants, "PRIMARE");
    data.secretary = settings.ReadSetting(kConstants, "SECRETARE");
    data.clerk = settings.ReadSetting(kConstants, "REFERENT");
    data.fiscalCode = settings.ReadSetting(kConstants, "CF");
    data.unit = settings.ReadSetting(kConstants, "UNITATE");
    // Neither index is range-checked here; county() and localityType() return an empty string for
    // a position outside their list.
    data.countyIndex = static_cast<int>(settings.readInteger(kConstants, "JUDET"));
    data.localityTypeIndex = static_cast<int>(settings.readInteger(kConstants, "TIPLOC"));
    data.incomeLimit = threshold(settings.ReadSettingNum(year, "VENITMAX"), kDefaultIncomeLimit);
    data.voucherValue = threshold(settings.ReadSettingNum(year, "VALTICHET"), kDefaultVoucherValue);
    data.excelFormat = settings.readExcelFormat();
    return data;
}

void AuthorityData::save(const Settings& settings, int schoolYear) const {
    const QString year = QString::number(schoolYear);
    settings.WriteSetting(kConstants, "LOCALIT", CleanText(locality));
    settings.WriteSetting(kConstants, "UNITATE", CleanText(unit));
    settings.WriteSetting(kConstants, "PRIMARE", CleanText(mayor));
    settings.WriteSetting(kConstants, "SECRETARE", CleanText(secretary));
    settings.WriteSetting(kConstants, "REFERENT", CleanText(clerk));
    settings.writeInteger(kConstants, "JUDET", countyIndex);
    settings.writeInteger(kConstants, "TIPLOC", localityTypeIndex);
    // Unlike the other texts, the fiscal code skips CleanText and is passed on exactly as typed.
    settings.WriteSetting(kConstants, "CF", fiscalCode);
    // A limit below 1 can be saved, but the next load replaces it with the fallback.
    settings.WriteSettingNum(year, "VENITMAX", scaledFromValue(incomeLimit));
    settings.WriteSettingNum(year, "VALTICHET", scaledFromValue(voucherValue));
    settings.WriteSetting(kConstants, "TIPEXCEL", QString::number(excelFormat));
}

}  // namespace zarnic
