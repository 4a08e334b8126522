// The Windows half of the file association: the per-user classes key, then the shell told
// that associations changed.
#include <windows.h>
#include <shlobj.h>

#include <QDir>
#include <QSettings>

#include "FileAssociation.h"

namespace zarnic::platform {

bool RegisterBackupType(const QString& extension, const QString& executable, const QString& iconFile) {
    const QString fileType = extension.toLower() + "file";
    QSettings classes("HKEY_CURRENT_USER\\Software\\Classes", QSettings::NativeFormat);
    const QString key = "." + extension.toLower() + "/Default";
    if (classes.value(key).toString() == fileType) return true;  // registered already
    classes.setValue(key, fileType);
    classes.setValue(fileType + "/DefaultIcon/Default", QDir::toNativeSeparators(iconFile) + ",0");
    // The program's path in quotes too, so that a folder with blanks in its name still works.
    classes.setValue(fileType + "/shell/open/command/Default",
                     "\"" + QDir::toNativeSeparators(executable) + "\" \"%1\"");
    classes.sync();
    if (classes.status() != QSettings::NoError) return false;
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return true;
}

}  // namespace zarnic::platform
