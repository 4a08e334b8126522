// The school years the main window offers, and the one it has selected.
#pragma once

#include <QDate>
#include <QStringList>

namespace zarnic {

class Settings;

// "2015 - 2016", ... : one item for each year Y from 2015 whose 1 July is already past.
QStringList schoolYearTexts(const QDate& today);
// The stored selection (CONST/ANCURENT as an item index), 0 when missing or not a number.
int storedSchoolYearIndex(const Settings& settings);
// The school year number of an item index: its first calendar year.
inline int schoolYearOfIndex(int index) { return 2015 + index; }
// The school year number the main window starts with: the stored one while it is still
// in the list, else the first.
int selectedSchoolYear(const Settings& settings, const QDate& today);

}  // namespace zarnic
