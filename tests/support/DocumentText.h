// A document's text as an independent word processor reads it: LibreOffice converts it
// headless, with a profile of its own so that parallel test programs do not share one.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace zarnic::testing {

// Empty when LibreOffice could not read the document.
inline QString documentText(const QString& document) {
    QTemporaryDir work;
    QProcess soffice;
    soffice.start("soffice", {"-env:UserInstallation=file://" + work.filePath("profile"), "--headless",
                              "--convert-to", "txt:Text (encoded):UTF8", "--outdir", work.path(), document});
    if (!soffice.waitForFinished(120000) || soffice.exitCode() != 0) return {};
    QFile text(work.filePath(QFileInfo(document).completeBaseName() + ".txt"));
    return text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()) : QString();
}

}  // namespace zarnic::testing
