// Handing files and programs over to the desktop.
#pragma once

#include <QString>
#include <QStringList>

namespace zarnic::platform {

// Opens a document with the program the desktop associates with it; does not wait.
bool openDocument(const QString& path);
// Starts a program on its own, in the given working folder; does not wait.
bool startProgram(const QString& path, const QStringList& arguments, const QString& workingFolder);

// For tests: while recording, openDocument() only notes the path; takeOpenedDocuments()
// hands the notes over and clears them.
void recordOpenedDocuments(bool record);
QStringList takeOpenedDocuments();

// For tests and benchmarks: while recording, startProgram() starts nothing and notes the
// program with its arguments; takeStartedPrograms() hands the notes over and clears them.
struct StartedProgram {
    QString path;
    QStringList arguments;
    QString workingFolder;
    bool operator==(const StartedProgram&) const = default;
};
void recordStartedPrograms(bool record);
QList<StartedProgram> takeStartedPrograms();

}  // namespace zarnic::platform
