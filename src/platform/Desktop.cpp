#include "Desktop.h"

#include "DocumentOpening.h"

#include <QProcess>

#include <utility>

namespace zarnic::platform {

namespace {

bool recording = false;
QStringList& recorded() {
    static QStringList documents;
    return documents;
}

bool recordingPrograms = false;
QList<StartedProgram>& recordedPrograms() {
    static QList<StartedProgram> programs;
    return programs;
}

}  // namespace

bool openDocument(const QString& path) {
    if (recording) {
        recorded() << path;
        return true;
    }
    return openWithAssociatedProgram(path);
}

bool startProgram(const QString& path, const QStringList& arguments, const QString& workingFolder) {
    if (recordingPrograms) {
        recordedPrograms() << StartedProgram{path, arguments, workingFolder};
        return true;
    }
    return QProcess::startDetached(path, arguments, workingFolder);
}

void recordOpenedDocuments(bool record) { recording = record; }

// Swaps in an empty list: after opening a and b, the first call returns both and the next none.
// Recording itself stays on or off as it was.
QStringList takeOpenedDocuments() { return std::exchange(recorded(), {}); }

void recordStartedPrograms(bool record) { recordingPrograms = record; }

QList<StartedProgram> takeStartedPrograms() { return std::exchange(recordedPrograms(), {}); }

}  // namespace zarnic::platform
