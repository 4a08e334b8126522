/*
 * Finishes the window set by registering the embedded updater's resource and wiring the main
 * window's requests to their handlers.
 */
#include "ProgramWindows.h"

#include "ui/kit/Handlers.h"

// The updater the start-up writes beside the program (resource UpDate/UpDate).
static void initEmbeddedUpdater() { Q_INIT_RESOURCE(updater); }

namespace zarnic {

ProgramWindows::ProgramWindows(const QString& programFolder, const QStringList& arguments,
                               const QByteArray& updatePublicKey)
    : form1(session, erori, contor, form3, programFolder, arguments, updatePublicKey) {
    // Qt resources linked in from a static library can stay unregistered without this explicit
    // call.
    initEmbeddedUpdater();
    // form3 is constructed before records, logView and sugestii, so signals connected here reach
    // them once all exist.
    connectHandler(&form3, &TForm3::recordsRequested, &records.evidente, &TEvidente::OpenRecords);
    connectHandler(&form3, &TForm3::changeLogRequested, &logView, &TLogView::ShowChangeLog);
    connectHandler(&form3, &TForm3::suggestionRequested, &sugestii, &TSugestii::ShowSuggestionDialog);
}

}  // namespace zarnic
