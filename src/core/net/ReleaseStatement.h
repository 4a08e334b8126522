// What the supplier signs for a release file: the SIG= value of the update list, and the
// content of "UpZarnic.sig" beside a kept update.
//
//   zarnic-release-1;<product>;<version>;<size>;<sha256>;<signature>
//
// <product> is the product number ("71"), <version> the release's version with "." and at
// most four decimals ("1.0050"), <size> the file's length in bytes, <sha256> the SHA-256 of
// its bytes in 64 small hexadecimal digits, and <signature> the base64 Ed25519 signature of
// the text before the last ";". Signing what the file is for along with its bytes is what
// keeps a hostile list from offering an old release as a new one, or another product's file:
// the version kept is the signed one, never the VER= the list shows.
//
// Header only: the release tool builds the same text without the updater's libraries.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace zarnic {

// This program's product number: its section of the update list, and what its releases are
// signed for.
inline const QString kZarnicProductNumber = QStringLiteral("71");

inline constexpr QByteArrayView kReleaseStatementTag = "zarnic-release-1";

// No update is larger, whatever its statement says: a list can make the updater fetch and
// keep at most this much, and the release tool signs nothing larger.
inline constexpr qint64 kUpdateSizeCeiling = qint64(256) * 1024 * 1024;

struct ReleaseStatement {
    QString product;
    qint64 version = 0;  // scaled: value x 10000
    qint64 size = 0;     // bytes
    QByteArray sha256;   // 64 small hexadecimal digits
};

// The signed text; nothing checks the parts here (readReleaseStatement does).
inline QByteArray releaseStatementText(const QString& product, const QString& version, qint64 size,
                                       const QByteArray& sha256Hex) {
    return kReleaseStatementTag.toByteArray() + ';' + product.toLatin1() + ';' + version.toLatin1() + ';' +
           QByteArray::number(size) + ';' + sha256Hex;
}

// The statement a signed text makes, read strictly: every part in its one form, or nothing.
inline std::optional<ReleaseStatement> readReleaseStatement(QByteArrayView text) {
    static const QRegularExpression form(QStringLiteral(
        "^zarnic-release-1;([0-9]{1,9});([0-9]{1,6})(?:\\.([0-9]{1,4}))?;([0-9]{1,12});([0-9a-f]{64})$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(text));
    if (!match.hasMatch()) return std::nullopt;
    ReleaseStatement statement;
    statement.product = match.captured(1);
    // Decimals as written, padded to four: "1.005" is 1.0050. No floating point on the way.
    const QString decimals = match.captured(3).leftJustified(4, u'0');
    statement.version = match.captured(2).toLongLong() * 10000 + decimals.toLongLong();
    statement.size = match.captured(4).toLongLong();
    statement.sha256 = match.captured(5).toLatin1();
    return statement;
}

// The signed text and the signature of a SIG= value, split at its last ";"; both empty when
// it has none.
struct SignedText {
    QByteArray text;
    QByteArray signature;
};
inline SignedText splitSignedText(QByteArrayView value) {
    const QByteArray trimmed = value.toByteArray().trimmed();
    const qsizetype at = trimmed.lastIndexOf(';');
    if (at < 0) return {};
    return {trimmed.left(at), trimmed.mid(at + 1)};
}

}  // namespace zarnic
