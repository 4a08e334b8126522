#include "SelfRemoval.h"

#include <QFile>

namespace zarnic::platform {

// A running program's file may go at once: the system keeps its pages until the program ends.
bool removeOwnExecutable(const QString& executable) { return QFile::remove(executable); }

}  // namespace zarnic::platform
