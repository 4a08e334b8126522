// The supplier's side of signed updates: a key pair, and the update-list lines of a release
// file signed with its secret key.
#pragma once

#include <QString>
#include <QStringList>

namespace zarnic::cli {

// Makes a key pair, writes the secret key (base64) to `secretKeyFile`, readable by its owner
// only and never over an existing file, and returns the public key (base64) for the build.
QString makeReleaseKey(const QString& secretKeyFile);

// The lines VER=, FILE=, SIZE= (kilobytes, rounded up) and SIG= that offer `releaseFile` at
// `address` as `version` of this program (product 71): SIG= is the release statement of
// product, version, size in bytes and SHA-256, signed with the secret key in `secretKeyFile`.
QStringList releaseListLines(const QString& secretKeyFile, const QString& releaseFile, const QString& address,
                             const QString& version);

}  // namespace zarnic::cli
