#include "ProgramWindows.h"

namespace zarnic {

ProgramWindows::ProgramWindows(const QString& programFolder, const QStringList& arguments)
    : form1(session, erori, contor, form3, programFolder, arguments) {
    QObject::connect(&form3, &TForm3::recordsRequested, &records.evidente, &TEvidente::OpenRecords);
}

}  // namespace zarnic
