// SIG= values as the supplier's release tool writes them, made with a key of the test's own.
#pragma once

#include <QCryptographicHash>

#include "core/net/ReleaseStatement.h"
#include "support/UpdateSigning.h"

namespace zarnic::testing {

// Any statement text, signed: "<text>;<signature>".
inline QByteArray signedText(const TestSigningKey& key, const QByteArray& text) { return text + ';' + key.sign(text); }

// The statement of `bytes` as `version` of `product`, signed.
inline QByteArray releaseSignature(const TestSigningKey& key, const QByteArray& bytes, const QString& version = "1.0050",
                                   const QString& product = "71") {
    return signedText(key, releaseStatementText(product, version, bytes.size(),
                                                QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

}  // namespace zarnic::testing
