// Updates are signed: the supplier signs, with its Ed25519 secret key, a statement of what
// each release file is (product, version, size, SHA-256; ReleaseStatement.h) and lists it
// beside the file; both programs hold the public key. The updater checks the statement
// before it fetches a byte and the file against it before it keeps it; the main program
// checks the kept file again before it starts it. A file that does not check out is never run.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

#include "core/net/ReleaseStatement.h"

namespace zarnic {

// Whether `signature` (base64, a detached Ed25519 signature) was made over `bytes` with the
// secret key of `publicKey` (base64). False for every malformed signature or key.
bool signatureMatches(QByteArrayView bytes, const QByteArray& signature, const QByteArray& publicKey);

// The statement of a SIG= value, when its signature checks out with `publicKey` and it reads
// as a statement; nothing otherwise.
std::optional<ReleaseStatement> signedRelease(QByteArrayView value, const QByteArray& publicKey);

// Why the signed release is not an update of `product` at `installedVersion` (scaled): made
// for another product, not newer, or over the size ceiling. Empty when it is one. The texts
// go into the change log.
QString releaseRefusal(const ReleaseStatement& release, const QString& product, qint64 installedVersion);

// A file's length and SHA-256 (small hexadecimal), read through; nothing when it cannot be
// read. Reading stops past `maxBytes`: the length then says only that it is longer.
struct FileDigest {
    qint64 size = 0;
    QByteArray sha256;
};
std::optional<FileDigest> fileDigest(const QString& path, qint64 maxBytes);

// Whether `path` holds exactly the bytes the statement was signed for.
bool fileMatchesRelease(const QString& path, const ReleaseStatement& release);

// The check of the update the updater kept in `folder` ("UpZarnic" and "UpZarnic.sig"), for
// the main program's start: Ready when its signed statement checks out with `publicKey`, is
// for `product`, newer than `installedVersion` (scaled) and made for exactly the file's
// bytes; Refused, with the reason, otherwise; None when no update file is there. The check
// only reads: the caller deletes a refused pair.
struct PendingUpdateCheck {
    enum class Outcome { None, Ready, Refused };
    Outcome outcome = Outcome::None;
    QString path;    // the update file, when Ready
    QString reason;  // when Refused
};
PendingUpdateCheck verifyPendingUpdate(const QString& folder, const QString& product, qint64 installedVersion,
                                       const QByteArray& publicKey);

}  // namespace zarnic
