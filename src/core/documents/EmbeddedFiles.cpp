/*
 * Copies files from the Qt resources compiled into the program out to disk. The copying itself is
 * done by ExtractResource, which has resourcePath find the entry and then writes it through a
 * QSaveFile; ExtractTemporaryCopy and ExtractMissingFiles choose the target and when to write. The
 * table kTemplates drives both the start-up step and SpreadsheetModels, so a new .xlsx entry
 * reaches the two together.
 */
#include "EmbeddedFiles.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "core/services/Settings.h"
#include "core/services/WorkFiles.h"

// The resources live in this library: naming them here keeps them in every program that
// extracts them (a static library's unreferenced objects are dropped by the linker).
static void initModels() { Q_INIT_RESOURCE(models); }

namespace zarnic {

namespace {

// The templates and models written into the data folder when missing, in the order they are written.
struct TemplateFile {
    const char* file;
    const char* resource;
};
// File and resource names differ in places (DispRespingere.rtf comes from DispResping), so both
// are spelled out.
constexpr TemplateFile kTemplates[] = {
    {"Cerere.rtf", "Cerere"},           {"DispRespingere.rtf", "DispResping"}, {"DispIncetare.rtf", "DispIncet"},
    {"DispIncetareR.rtf", "DispIncetR"}, {"DispModificare.rtf", "DispModif"},  {"DispStabilire.xlsx", "DispStab"},
    {"DispAcordare.xlsx", "DispAcord"},  {"RefSuspendare.rtf", "RefSuspend"},  {"RefRespingere.rtf", "RefResping"},
    {"RefIncetare.rtf", "RefIncet"},     {"RefModificare.rtf", "RefModif"},    {"RefStabilire.rtf", "RefStab"},
    {"RefAcordare.rtf", "RefAcord"},     {"Anexa2.xlsx", "Anexa2"},           {"Anexa3.xlsx", "Anexa3"},
    {"Anexa4.xlsx", "Anexa4"},           {"Anexa5.xlsx", "Anexa5"},           {"Anexa6.xlsx", "Anexa6"},
    {"Anexa7.xlsx", "Anexa7"},           {"Anexa8.xlsx", "Anexa8"},           {"AJPIS.xlsx", "AJPIS"},
};

// Kept out of kTemplates because ExtractMissingFiles may also replace an existing copy, which the
// table's loop does not do.
constexpr char kSuspensionFile[] = "DispSuspendare.rtf";
// A template of earlier versions, no longer used.
constexpr char kRetiredTemplate[] = "Peste6ani.xls";

// The resource's path in the resource system, found without regard to case; empty when none.
QString resourcePath(const QString& name, const QString& type) {
    // A static local is initialised once, so the resources are registered at the first lookup.
    // initModels stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
    static const bool initialized = (initModels(), true);
    Q_UNUSED(initialized);
    const QDir root(":/");
    // Qt resource paths are case-sensitive, so the names are compared one by one: type POZA would
    // also match a folder called poza, and the path returned keeps the spelling found.
    for (const QString& folder : root.entryList(QDir::Dirs)) {
        if (folder.compare(type, Qt::CaseInsensitive) != 0) continue;
        const QDir typed(":/" + folder);
        for (const QString& entry : typed.entryList(QDir::Files))
            if (entry.compare(name, Qt::CaseInsensitive) == 0) return typed.filePath(entry);
    }
    return {};
}

}  // namespace

std::vector<DataFolderModel> SpreadsheetModels() {
    std::vector<DataFolderModel> models;
    for (const TemplateFile& t : kTemplates)
        if (QString(t.file).endsWith(".xlsx")) models.push_back({t.file, t.resource});
    return models;
}

void ExtractResource(const QString& name, const QString& type, const QString& target) {
    const QString path = resourcePath(name, type);
    QFile resource(path);
    if (path.isEmpty() || !resource.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Programul nu are in el fisierul " + name +
                                  ", pe care trebuia sa il scrie. Instalati din nou programul.\nthe program carries no " +
                                  type + " " + name)
                                     .toStdString());
    QSaveFile file(target);
    // The conditions run in order and stop at the first failure; without a commit QSaveFile drops
    // what it wrote and an earlier target stays whole. Comparing with the resource's size catches
    // a short write.
    if (!file.open(QIODevice::WriteOnly) || file.write(resource.readAll()) != resource.size() || !file.commit())
        throw std::runtime_error(("Fisierul " + QDir::toNativeSeparators(target) +
                                  " nu poate fi scris. Verificati ca nu este deschis in alt program si ca aveti drept "
                                  "de scriere in dosar, apoi incercati din nou.\ncannot write: " + file.errorString())
                                     .toStdString());
}

QString ExtractTemporaryCopy(const QString& programFolder, const QString& name, const QString& base,
                             const QString& extension) {
    const QString copy = TempFileName(programFolder, base, extension);
    if (copy.isEmpty())
        throw std::runtime_error("Nu pot scrie in dosarul temporar al programului! Stergeti fisierele vechi din dosarul "
                                 "TEMP al programului, apoi incercati din nou.");
    ExtractResource(name, "MODEL", copy);
    return copy;
}

void ExtractMissingFiles(const QString& programFolder, const QString& dataFolder, const Settings& settings) {
    const QDir program(programFolder);
    const QDir data(dataFolder);
    if (!QFile::exists(program.filePath(kArchiveIconFile)))
        ExtractResource("ICO", "POZA", program.filePath(kArchiveIconFile));

    // The suspension template changed once: a copy made before that is replaced, one time.
    const QString suspension = data.filePath(kSuspensionFile);
    // With the file present, a stored number of 0 leads to a replacement and 10000 leaves the
    // user's copy alone.
    if (!QFile::exists(suspension) || settings.ReadSettingNum("UPGRADE", "DispSuspend") < 10000) {
        QFile::remove(suspension);
        ExtractResource("DispSuspend", "MODEL", suspension);
        // Recorded only after the extraction: had it thrown, the next start would try again.
        settings.WriteSettingNum("UPGRADE", "DispSuspend", 10000);
    }
    // Existing files are skipped, so after an exception a later call writes only those still
    // missing.
    for (const TemplateFile& t : kTemplates)
        if (!QFile::exists(data.filePath(t.file))) ExtractResource(t.resource, "MODEL", data.filePath(t.file));
    QFile::remove(data.filePath(kRetiredTemplate));
}

}  // namespace zarnic
