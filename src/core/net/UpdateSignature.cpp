/*
 * Decides whether an update file may be started, through a chain of checks that runs from a
 * detached Ed25519 signature down to the bytes on disk. The signed text is verified before it is
 * parsed, the parsed statement is compared with the product and the installed version, and the
 * file is hashed last because that costs most. verifyPendingUpdate runs the whole chain and stops
 * at the first failure. The functions share no state; each hands its result to the next.
 */
#include "UpdateSignature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sodium.h>

#include "core/net/UpdateFiles.h"
#include "core/net/UpdateList.h"

namespace zarnic {

namespace {

// Strict base64 of exactly `length` bytes; empty otherwise.
QByteArray decoded(const QByteArray& base64, std::size_t length) {
    const auto result = QByteArray::fromBase64Encoding(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // libsodium takes bare pointers without lengths, so a shorter array would be read past its
    // end. A signature that decodes to 63 bytes instead of 64 therefore becomes empty here.
    if (!result || static_cast<std::size_t>(result.decoded.size()) != length) return {};
    return result.decoded;
}

// A statement is one short line; "UpZarnic.sig" is read no further.
constexpr qint64 kStatementFileLimit = 1024;

}  // namespace

bool signatureMatches(QByteArrayView bytes, const QByteArray& signature, const QByteArray& publicKey) {
    // Calling this each time is fine: sodium_init returns 1 when the library is already
    // initialised, and only a negative result is a failure.
    if (sodium_init() < 0) return false;
    const QByteArray sig = decoded(signature, crypto_sign_BYTES);
    const QByteArray key = decoded(publicKey, crypto_sign_PUBLICKEYBYTES);
    if (sig.isEmpty() || key.isEmpty()) return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<unsigned long long>(bytes.size()),
                                       reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

std::optional<ReleaseStatement> signedRelease(QByteArrayView value, const QByteArray& publicKey) {
    const SignedText parts = splitSignedText(value);
    // Read only once it is known to be the supplier's.
    if (parts.text.isEmpty() || !signatureMatches(parts.text, parts.signature, publicKey)) return std::nullopt;
    return readReleaseStatement(parts.text);
}

QString releaseRefusal(const ReleaseStatement& release, const QString& product, qint64 installedVersion) {
    if (release.product != product) return "actualizarea este pentru alt program (" + release.product + ")";
    // An equal version is refused too, so a release already installed is not applied again.
    if (release.version <= installedVersion)
        return "versiunea " + versionText(release.version) + " nu este mai noua decat " + versionText(installedVersion);
    if (release.size > kUpdateSizeCeiling) return "actualizarea depaseste " + QString::number(kUpdateSizeCeiling >> 20) + " MB";
    return {};
}

std::optional<FileDigest> fileDigest(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    FileDigest digest;
    QByteArray block(1 << 20, Qt::Uninitialized);
    // A file of exactly maxBytes passes and needs one more read to see its end. With maxBytes at 1
    // MiB and a 3 MiB file, two blocks are read and size ends at 2 MiB; the hash then covers only
    // those blocks.
    while (digest.size <= maxBytes) {
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0) return std::nullopt;
        if (read == 0) break;
        hash.addData(QByteArrayView(block.constData(), read));
        digest.size += read;
    }
    digest.sha256 = hash.result().toHex();
    return digest;
}

bool fileMatchesRelease(const QString& path, const ReleaseStatement& release) {
    const std::optional<FileDigest> digest = fileDigest(path, release.size);
    return digest && digest->size == release.size && digest->sha256 == release.sha256;
}

PendingUpdateCheck verifyPendingUpdate(const QString& folder, const QString& product, qint64 installedVersion,
                                       const QByteArray& publicKey) {
    const QDir dir(folder);
    const QString update = dir.filePath(pendingUpdateFileName());
    if (!QFileInfo(update).isFile()) return {};
    const auto refused = [](const QString& reason) {
        return PendingUpdateCheck{PendingUpdateCheck::Outcome::Refused, {}, reason};
    };
    QByteArray listed;
    {
        // Closed before the caller may delete it: Windows deletes no open file.
        QFile signature(dir.filePath(pendingUpdateSignatureName()));
        // A signature file that cannot be opened is no early exit: listed stays empty and goes
        // through signedRelease like other values.
        if (signature.open(QIODevice::ReadOnly)) listed = signature.read(kStatementFileLimit);
    }
    const std::optional<ReleaseStatement> release = signedRelease(listed, publicKey);
    if (!release) return refused("semnatura nu corespunde");
    if (const QString why = releaseRefusal(*release, product, installedVersion); !why.isEmpty()) return refused(why);
    // The size ceiling was checked just above, so the hashing has a bounded length to read.
    if (!fileMatchesRelease(update, *release)) return refused("fisierul nu este cel semnat");
    return {PendingUpdateCheck::Outcome::Ready, update, {}};
}

}  // namespace zarnic
