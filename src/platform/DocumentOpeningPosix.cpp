#include "DocumentOpening.h"

#include <QProcess>

namespace zarnic::platform {

bool openWithAssociatedProgram(const QString& path) {
    // xdg-open hands the file to the desktop's own choice and returns at once.
    return QProcess::startDetached("xdg-open", {path});
}

}  // namespace zarnic::platform
