// The freedesktop.org half of the file association: a shared-mime-info package, a desktop
// entry and the icon in the user's data folder (XDG_DATA_HOME), then the desktop's caches
// refreshed with its own tools where they are installed.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "FileAssociation.h"

namespace zarnic::platform {

namespace {

const QString kMimeType = QStringLiteral("application/x-zarnic-backup");
const QString kDesktopEntry = QStringLiteral("zarnic-backup.desktop");
const QString kMimePackage = QStringLiteral("zarnic-backup.xml");

bool writeFile(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// A desktop entry's Exec key: the program in quotes, with the characters the format reserves
// escaped, then the file.
QByteArray execLine(const QString& executable) {
    QString quoted = executable;
    for (const QChar special : {u'\\', u'"', u'`', u'$'}) quoted.replace(special, QString("\\") + special);
    return ("\"" + quoted + "\" %f").toUtf8();
}

void refresh(const QString& tool, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (!program.isEmpty()) QProcess::execute(program, {folder});
}

}  // namespace

bool RegisterBackupType(const QString& extension, const QString& executable, const QString& iconFile) {
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    const QString package = data.filePath("mime/packages/" + kMimePackage);
    if (QFile::exists(package)) return true;  // registered already: nothing is looked at again

    const QString iconName = QString(kMimeType).replace('/', '-');
    const QImage icon(iconFile);
    const QString iconPath = data.filePath("icons/hicolor/128x128/mimetypes/" + iconName + ".png");
    if (!icon.isNull() && QDir().mkpath(QFileInfo(iconPath).path())) icon.save(iconPath, "PNG");

    const QByteArray mime =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" + kMimeType.toUtf8() + "\">\n"
        "    <comment>Zarnic backup archive</comment>\n"
        "    <comment xml:lang=\"ro\">Salvare Zarnic</comment>\n"
        "    <icon name=\"" + iconName.toUtf8() + "\"/>\n"
        "    <glob pattern=\"*." + extension.toLower().toUtf8() + "\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    const QByteArray entry = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Zarnic\n"
                             "Comment=Deschide salvarea bazei de date\n"
                             "Exec=" + execLine(executable) + "\n"
                             "Icon=" + (QFile::exists(iconPath) ? iconPath : iconFile).toUtf8() + "\n"
                             "MimeType=" + kMimeType.toUtf8() + ";\n"
                             "NoDisplay=true\n"
                             "Terminal=false\n";
    // The package goes last: its presence says the registration is complete.
    if (!writeFile(data.filePath("applications/" + kDesktopEntry), entry) || !writeFile(package, mime)) return false;
    refresh("update-mime-database", data.filePath("mime"));
    refresh("update-desktop-database", data.filePath("applications"));
    return true;
}

}  // namespace zarnic::platform
