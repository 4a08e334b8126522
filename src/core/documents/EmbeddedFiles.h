// The files the program carries inside itself (the Qt resource system, under ":/<TYPE>/<Name>"):
// the document templates, the user manual, the request form as a PDF and the icon of backup
// archives, and the start-up step that writes the missing ones beside the tables.
//
// Templates in the data folder belong to the user once written: only the one-time
// suspension-template rule, the version upgrade and an explicit restore write over them.
#pragma once

#include <QString>

#include <vector>

namespace zarnic {

class Settings;

// Writes the resource `name` of `type` (both matched without regard to case) to `target`,
// replacing a file there. Throws std::runtime_error naming what is missing or cannot be written.
void ExtractResource(const QString& name, const QString& type, const QString& target);

// Writes a document resource (type MODEL) to a free file of the program's temporary folder
// named base<n>extension (TempFileName) and returns its path; throws when none can be written.
QString ExtractTemporaryCopy(const QString& programFolder, const QString& name, const QString& base,
                             const QString& extension);

// Writes what is missing: the archive icon into the program folder, the templates into the
// data folder (the suspension template also once over a user's copy, recorded in
// UPGRADE/DispSuspend), and removes a template of earlier versions. Throws when a file
// cannot be written.
void ExtractMissingFiles(const QString& programFolder, const QString& dataFolder, const Settings& settings);

// A spreadsheet model the data folder holds: its file name there and its resource.
struct DataFolderModel {
    QString file;
    QString resource;
};
// The spreadsheet models ExtractMissingFiles writes into the data folder, in its order.
std::vector<DataFolderModel> SpreadsheetModels();

// The file name of the archive icon in the program folder.
inline constexpr char kArchiveIconFile[] = "ico1.ico";

}  // namespace zarnic
