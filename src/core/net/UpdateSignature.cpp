/*
 * Checks a detached Ed25519 signature with libsodium, over bytes in memory or over a file.
 * fileSignatureMatches only supplies the bytes; decoding and verifying happen in signatureMatches.
 * Failures on the way end in the same false, so a caller cannot tell an unreadable file from a
 * wrong signature.
 */
#include "UpdateSignature.h"

#include <QFile>

#include <sodium.h>

namespace zarnic {

namespace {

// Strict base64 of exactly `length` bytes; empty otherwise.
QByteArray decoded(const QByteArray& base64, std::size_t length) {
    // Trimmed first, because the strict decoding would reject a trailing line break.
    const auto result = QByteArray::fromBase64Encoding(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // libsodium reads a fixed number of bytes from the bare pointers, so a shorter value would be
    // read past its end.
    if (!result || static_cast<std::size_t>(result.decoded.size()) != length) return {};
    return result.decoded;
}

}  // namespace

bool signatureMatches(QByteArrayView bytes, const QByteArray& signature, const QByteArray& publicKey) {
    // Repeated calls are harmless: sodium_init returns 1 once the library is set up, and only a
    // negative result is a failure.
    if (sodium_init() < 0) return false;
    const QByteArray sig = decoded(signature, crypto_sign_BYTES);
    const QByteArray key = decoded(publicKey, crypto_sign_PUBLICKEYBYTES);
    if (sig.isEmpty() || key.isEmpty()) return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<unsigned long long>(bytes.size()),
                                       reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

bool fileSignatureMatches(const QString& path, const QByteArray& signature, const QByteArray& publicKey) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    if (file.size() == 0) return signatureMatches({}, signature, publicKey);
    // Mapped, not read: a release file may be tens of megabytes.
    const uchar* bytes = file.map(0, file.size());
    if (!bytes) return signatureMatches(file.readAll(), signature, publicKey);
    // The mapping lasts as long as `file` is open, which covers the whole check.
    return signatureMatches(QByteArrayView(bytes, file.size()), signature, publicKey);
}

}  // namespace zarnic
