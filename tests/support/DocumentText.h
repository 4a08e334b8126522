// A document's text as an independent word processor reads it: LibreOffice converts it
// headless, with a profile of its own so that parallel test programs do not share one.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace zarnic::testing {

// The document as LibreOffice saves it with `filter` ("rtf", "pdf", "txt:Text (encoded):UTF8")
// into `folder`, under its name with `extension`; empty when LibreOffice could not convert it.
inline QString convertedDocument(const QString& document, const QString& filter, const QString& extension,
                                 const QString& folder) {
    QTemporaryDir profile;
    QProcess soffice;
    soffice.start("soffice", {"-env:UserInstallation=file://" + profile.filePath("profile"), "--headless",
                              "--convert-to", filter, "--outdir", folder, document});
    if (!soffice.waitForFinished(120000) || soffice.exitCode() != 0) return {};
    const QString converted = QDir(folder).filePath(QFileInfo(document).completeBaseName() + "." + extension);
    return QFileInfo::exists(converted) ? converted : QString();
}

// Empty when LibreOffice could not read the document.
inline QString documentText(const QString& document) {
    QTemporaryDir work;
    QFile text(convertedDocument(document, "txt:Text (encoded):UTF8", "txt", work.path()));
    return text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()) : QString();
}

}  // namespace zarnic::testing
