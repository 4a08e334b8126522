#include "UpdateDownload.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

#include "core/net/UpdateFiles.h"
#include "core/net/UpdateSignature.h"

namespace zarnic {

namespace {

// The statement first, then the file under its name; an earlier update goes just before. The
// main program never finds "UpZarnic" beside a statement made for other bytes but when a step
// failed, and then its check refuses the pair.
UpdateCode keep(const QString& part, const QString& folder, const QByteArray& statement) {
    const QDir dir(folder);
    const QString target = dir.filePath(pendingUpdateFileName());
    if (QFileInfo::exists(target) && !QFile::remove(target)) return UpdateCode::WriteFailed;
    QSaveFile sig(dir.filePath(pendingUpdateSignatureName()));
    if (!sig.open(QIODevice::WriteOnly) || sig.write(statement.trimmed() + '\n') < 0 || !sig.commit())
        return UpdateCode::WriteFailed;
    if (!QFile::rename(part, target)) return UpdateCode::WriteFailed;
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeUser);
    return UpdateCode::Newer;
}

// Removes the part when it goes out of scope, unless it has become the update.
class PartFile {
public:
    explicit PartFile(const QString& folder) : file_(QDir(folder).filePath(newDownloadPartName())) {}
    ~PartFile() {
        file_.close();
        if (!kept_) QFile::remove(file_.fileName());
    }
    // A new file only: a name taken already is someone else's.
    bool open() { return file_.open(QIODevice::WriteOnly | QIODevice::NewOnly); }
    QFile& file() { return file_; }
    void markKept() { kept_ = true; }

private:
    QFile file_;
    bool kept_ = false;
};

}  // namespace

std::chrono::milliseconds downloadDeadline(qint64 size, const DownloadPace& pace) {
    const qint64 rate = std::max<qint64>(pace.bytesPerSecond, 1);
    // Sizes past the ceiling are refused before this matters; the cap keeps the product in range.
    const qint64 bytes = std::clamp<qint64>(size, 0, kUpdateSizeCeiling);
    return pace.floor + std::chrono::milliseconds(bytes * 1000 / rate);
}

UpdateCode downloadUpdate(UpdateTransfer& transfer, const UpdateOffer& offer, const InstalledProgram& installed,
                          const QByteArray& publicKey, const DownloadPace& pace) {
    if (transfer.stopRequested()) return UpdateCode::Stopped;
    const std::optional<ReleaseStatement> release = signedRelease(offer.signature, publicKey);
    if (!release || !releaseRefusal(*release, installed.product, installed.version).isEmpty())
        return UpdateCode::ConnectionFailed;
    const QUrl address = downloadAddress(offer.fileAddress);
    if (address.isEmpty()) return UpdateCode::ConnectionFailed;

    PartFile part(installed.folder);
    if (!part.open()) return UpdateCode::WriteFailed;
    UpdateCode code = transfer.fetch(address, part.file(), release->size, downloadDeadline(release->size, pace));
    if (!part.file().flush() && code == UpdateCode::Newer) code = UpdateCode::WriteFailed;
    part.file().close();
    if (code != UpdateCode::Newer) return code;
    // What is on disk is what the main program will start: that is what is checked.
    if (!fileMatchesRelease(part.file().fileName(), *release)) return UpdateCode::ConnectionFailed;
    code = keep(part.file().fileName(), installed.folder, offer.signature);
    if (code == UpdateCode::Newer) part.markKept();
    return code;
}

}  // namespace zarnic
