/*
 * Gives the data folder an .xlsx for each model that exists there only as .xls. One pass over
 * SpreadsheetModels collects those models, a single office run converts them all into a temporary
 * folder, and a second pass settles each one by what that run left behind: the converted bytes if
 * usable, the built-in resource if not.
 */
#include "EarlierModels.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include "EmbeddedFiles.h"
#include "core/services/ChangeLog.h"
#include "platform/OfficeConversion.h"
#include "storage/WaitNotice.h"

namespace zarnic {

namespace {

// completeBaseName drops only the last suffix, so Anexa2.xlsx gives Anexa2.xls.
QString earlierName(const QString& model) { return QFileInfo(model).completeBaseName() + ".xls"; }

// The converted workbook's bytes when the office program left a workbook (a zip archive)
// under that name; empty otherwise.
QByteArray convertedWorkbook(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return bytes.startsWith("PK\x03\x04") ? bytes : QByteArray();
}

// QSaveFile puts the bytes in place only at commit, so a failed write leaves no partial .xlsx,
// which the next start would take for a finished model.
void writeAtomically(const QString& target, const QByteArray& bytes) {
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(("cannot write " + QDir::toNativeSeparators(target) + ": " + file.errorString())
                                     .toStdString());
}

}  // namespace

void ConvertEarlierModels(storage::Database& db, const Settings& settings, const QString& userIdentity,
                          int timeoutMs) {
    const QDir data(settings.dataFolder());
    std::vector<DataFolderModel> pending;
    QStringList sources;
    for (const DataFolderModel& model : SpreadsheetModels()) {
        if (QFile::exists(data.filePath(model.file)) || !QFile::exists(data.filePath(earlierName(model.file))))
            continue;
        pending.push_back(model);
        sources << data.filePath(earlierName(model.file));
    }
    if (pending.empty()) return;

    const QString office = platform::officeProgram();
    const QTemporaryDir converted;
    if (!office.isEmpty() && converted.isValid()) {
        storage::Waiting waiting("Convertesc modelele .xls cu LibreOffice...", std::chrono::milliseconds(timeoutMs));
        // No result is taken from the call: the loop below judges each model by its file, so a run
        // that converted only some still counts for those.
        platform::convertWithOffice(office, sources, "xlsx", converted.path(), timeoutMs, [&] { waiting.tick(); });
    }
    for (const DataFolderModel& model : pending) {
        const QString earlier = earlierName(model.file);
        // An invalid QTemporaryDir has an empty path, which QDir would read as the current folder,
        // hence the test first.
        const QByteArray workbook =
            converted.isValid() ? convertedWorkbook(QDir(converted.path()).filePath(model.file)) : QByteArray();
        if (!workbook.isEmpty()) {
            writeAtomically(data.filePath(model.file), workbook);
            // Logged after the write, so a throw leaves no row for a conversion that was not
            // saved.
            AddLog(db, settings, userIdentity,
                   "Model convertit: " + earlier + " -> " + model.file + ", originalul pastrat");
            continue;
        }
        ExtractResource(model.resource, "MODEL", data.filePath(model.file));
        AddLog(db, settings, userIdentity,
               "Model " + earlier + " neconvertit (" +
                   (office.isEmpty() ? QString("LibreOffice lipseste") : QString("conversia a esuat")) +
                   "): scris modelul nou " + model.file);
    }
}

}  // namespace zarnic
