// Folders and file names for the program's own scratch work.
#pragma once

#include <QString>

namespace zarnic {

// Deletes a folder with everything in it; true when nothing of it is left.
bool DelDir(const QString& folder);
// The first of programFolder/TEMP/<base><n><extension>, n = 0..999, that is free or can
// be freed (a file an office program marks as open is not); empty when all are held by
// other programs.
QString TempFileName(const QString& programFolder, const QString& base, const QString& extension);
// A copy of `file` under TempFileName(programFolder, its base name, its extension), for a
// document the clerk fills in and saves without touching the original. Throws when the copy
// cannot be made.
QString TemporaryCopyOf(const QString& programFolder, const QString& file);
// A fresh, empty programFolder/TMP<n> (n = 0..99); empty when none can be had.
QString MakePrivateDir(const QString& programFolder);

}  // namespace zarnic
