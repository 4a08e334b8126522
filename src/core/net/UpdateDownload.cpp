/*
 * Downloads an offered update and keeps it only after a chain of checks. A single UpdateCode runs
 * through downloadUpdate: each step works only while it is still Newer, and the first failure
 * decides the result. Any other code at the end removes the downloaded file.
 */
#include "UpdateDownload.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

#include "core/net/UpdateFiles.h"
#include "core/net/UpdateSignature.h"

namespace zarnic {

namespace {

// An HTML page sent in place of the file starts with "<!", as in "<!DOCTYPE"; blanks before it on
// the first line are ignored.
bool startsAsErrorPage(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readLine(4096).trimmed().startsWith("<!");
}

// Signature first, then the file under its name: the pair is complete whenever the file is there.
UpdateCode keep(const QString& downloaded, const QString& folder, const QByteArray& signature) {
    const QDir dir(folder);
    QSaveFile sig(dir.filePath(pendingUpdateSignatureName()));
    if (!sig.open(QIODevice::WriteOnly) || sig.write(signature.trimmed() + '\n') < 0 || !sig.commit())
        return UpdateCode::WriteFailed;
    const QString target = dir.filePath(pendingUpdateFileName());
    if (downloaded != target) {
        // QFile::rename does not replace an existing file, so an update kept earlier has to go
        // first.
        QFile::remove(target);
        if (!QFile::rename(downloaded, target)) return UpdateCode::WriteFailed;
    }
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeUser);
    return UpdateCode::Newer;
}

}  // namespace

// A size of 5 allows 5 * 1024 + 1024 = 6144 bytes; a negative size counts as unreadable.
qint64 downloadLimit(qint64 sizeKb) {
    // The cap only keeps the product inside 64 bits.
    const qint64 kilobytes = sizeKb < 0 ? 10000 : std::min<qint64>(sizeKb, qint64(1) << 40);
    return kilobytes * 1024 + 1024;
}

UpdateCode downloadUpdate(UpdateTransfer& transfer, const UpdateOffer& offer, const QString& folder,
                          const QString& ownName, const QByteArray& publicKey) {
    const QString name = downloadFileName(offer.fileAddress, ownName);
    if (name.isEmpty()) return UpdateCode::WriteFailed;
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return UpdateCode::WriteFailed;
    UpdateCode code = transfer.fetch(QUrl(offer.fileAddress), file, downloadLimit(offer.sizeKb));
    // Flushed and closed before the checks below open the path again, so that they see the whole
    // file; bytes that cannot be written out turn even a complete transfer into WriteFailed.
    if (!file.flush()) code = UpdateCode::WriteFailed;
    file.close();
    if (code == UpdateCode::Newer && startsAsErrorPage(path)) code = UpdateCode::ConnectionFailed;
    if (code == UpdateCode::Newer && !fileSignatureMatches(path, offer.signature, publicKey))
        code = UpdateCode::ConnectionFailed;
    if (code == UpdateCode::Newer) code = keep(path, folder, offer.signature);
    if (code != UpdateCode::Newer) QFile::remove(path);
    return code;
}

}  // namespace zarnic
