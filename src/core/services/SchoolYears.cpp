/*
 * Lists the school years up to a given date and finds the selected one from its stored position,
 * where index 0 stands for 2015.
 */
#include "SchoolYears.h"

#include "core/services/Settings.h"

namespace zarnic {

QStringList schoolYearTexts(const QDate& today) {
    QStringList texts;
    // The comparison is strict: on 1 July 2026 the last item is "2025 - 2026", and "2026 - 2027"
    // joins it on 2 July.
    for (int year = 2015; year <= today.year(); ++year)
        if (today > QDate(year, 7, 1)) texts << QString("%1 - %2").arg(year).arg(year + 1);
    return texts;
}

int storedSchoolYearIndex(const Settings& settings) {
    bool ok = false;
    const int index = settings.ReadSetting("CONST", "ANCURENT").trimmed().toInt(&ok);
    return ok ? index : 0;
}

int selectedSchoolYear(const Settings& settings, const QDate& today) {
    const int index = storedSchoolYearIndex(settings);
    return schoolYearOfIndex(index >= 0 && index < schoolYearTexts(today).size() ? index : 0);
}

}  // namespace zarnic
