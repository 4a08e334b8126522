// Updates are signed: the supplier signs each release file with its Ed25519 secret key and
// lists the signature beside the file; both programs hold the public key and check a file
// before it is kept or started. A file that does not check out is never run.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zarnic {

// Whether `signature` (base64, a detached Ed25519 signature) was made over `bytes` with the
// secret key of `publicKey` (base64). False for every malformed signature or key.
bool signatureMatches(QByteArrayView bytes, const QByteArray& signature, const QByteArray& publicKey);

// The same for a file's bytes; false when the file cannot be read.
bool fileSignatureMatches(const QString& path, const QByteArray& signature, const QByteArray& publicKey);

}  // namespace zarnic
