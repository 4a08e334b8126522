#include "DocumentOpening.h"

#include <windows.h>
#include <shellapi.h>

#include <QDir>

#include <string>

namespace zarnic::platform {

bool openWithAssociatedProgram(const QString& path) {
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    // ShellExecuteW reports success as a value above 32.
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) >
           32;
}

}  // namespace zarnic::platform
