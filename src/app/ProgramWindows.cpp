#include "ProgramWindows.h"

namespace zarnic {

ProgramWindows::ProgramWindows(const QString& programFolder, const QStringList& arguments)
    : form1(session, erori, contor, form3, programFolder, arguments) {
    QObject::connect(&form3, &TForm3::recordsRequested, &records.evidente, &TEvidente::OpenRecords);
    QObject::connect(&form3, &TForm3::changeLogRequested, &logView, &TLogView::ShowChangeLog);
    QObject::connect(&form3, &TForm3::suggestionRequested, &sugestii, &TSugestii::ShowSuggestionDialog);
}

}  // namespace zarnic
