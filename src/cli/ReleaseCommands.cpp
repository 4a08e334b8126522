/*
 * Makes the key pair for signed updates and, with its secret key, the update-list lines of one
 * release file. makeReleaseKey stores the secret key as base64 text, which releaseListLines later
 * reads back to sign a statement that binds product, version, size and hash together. A failed
 * check throws, so the caller gets either the complete lines or an exception.
 */
#include "ReleaseCommands.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <stdexcept>

#include "core/net/ReleaseStatement.h"

namespace zarnic::cli {

namespace {

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(path + ": cannot read the file");
    return file.readAll();
}

// sodium_init returns 1 when the library is already started, so only a negative result is a
// failure and repeated calls do no harm.
void startSodium() {
    if (sodium_init() < 0) fail("libsodium cannot start");
}

}  // namespace

QString makeReleaseKey(const QString& secretKeyFile) {
    startSodium();
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    const QByteArray secret = QByteArray(reinterpret_cast<const char*>(secretKey), sizeof secretKey).toBase64() + '\n';
    // The raw key is wiped once its base64 text exists and before the file steps below, which may
    // throw.
    sodium_memzero(secretKey, sizeof secretKey);
    QFile file(secretKeyFile);
    // NewOnly makes the open fail when the file exists, and the owner-only permissions are passed
    // with the open rather than set after the key is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        fail(secretKeyFile + ": cannot create the file (an existing key is never replaced)");
    if (file.write(secret) != secret.size() || !file.flush()) fail(secretKeyFile + ": cannot write the key");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toBase64());
}

QStringList releaseListLines(const QString& secretKeyFile, const QString& releaseFile, const QString& address,
                             const QString& version) {
    startSodium();
    // Trimming removes the line end that makeReleaseKey writes; a stray character inside the text
    // then makes the decoding fail instead of being skipped.
    const auto key = QByteArray::fromBase64Encoding(readAll(secretKeyFile).trimmed(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != crypto_sign_SECRETKEYBYTES) fail(secretKeyFile + ": not a secret key");
    if (address.isEmpty() || address.contains('\n') || address.contains('\r')) fail("the address is one line");
    // The size is asked of the file system first, so that a file over the ceiling is not read into
    // memory.
    if (QFileInfo(releaseFile).size() > zarnic::kUpdateSizeCeiling)
        fail(releaseFile + ": larger than the updater takes (" + QString::number(zarnic::kUpdateSizeCeiling >> 20) + " MiB)");
    const QByteArray bytes = readAll(releaseFile);
    const QByteArray statement = zarnic::releaseStatementText(
        zarnic::kZarnicProductNumber, version, bytes.size(),
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // What the updater will read is what is signed: a version it would read otherwise, or
    // not at all, is refused here.
    if (!zarnic::readReleaseStatement(statement))
        fail("\"" + version + "\": the version is digits, \".\" and at most four decimals (1.0050)");
    unsigned char signature[crypto_sign_BYTES];
    // Only the statement text is signed; the ";" and the signature are joined to it afterwards.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(statement.constData()),
                         static_cast<unsigned long long>(statement.size()),
                         reinterpret_cast<const unsigned char*>(key.decoded.constData()));
    const QByteArray signatureText = QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toBase64();
    // Any started kilobyte counts as a whole one: 1024 bytes give 1 and 1025 give 2. The signed
    // statement carries the exact byte count.
    return {"VER=" + version, "FILE=" + address, "SIZE=" + QString::number((bytes.size() + 1023) / 1024),
            "SIG=" + QString::fromLatin1(statement + ';' + signatureText)};
}

}  // namespace zarnic::cli
