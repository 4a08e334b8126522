/*
 * Starts a program through QProcess, hands over its standard output line by line, and kills it or
 * waits for its end. No wait has a time limit, so a child that neither prints nor ends blocks the
 * test.
 */
#include "support/ChildProcess.h"

#include <QProcess>
#include <QStringList>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace zarnic::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : process_(std::make_unique<QProcess>()) {
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QString::fromStdString(program), list);
    process_->waitForStarted(-1);
}

ChildProcess::~ChildProcess() {
    if (process_->state() != QProcess::NotRunning) kill();
}

std::string ChildProcess::readLine() {
    // Ends with a whole line ready, or when no more output can come; an unfinished last line is
    // then returned as it is.
    while (!process_->canReadLine() && process_->waitForReadyRead(-1)) {
    }
    std::string line = process_->readLine().toStdString();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

void ChildProcess::kill() {
    process_->kill();
    process_->waitForFinished(-1);
}

int ChildProcess::wait() {
    process_->waitForFinished(-1);
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

void endThisProcessAbruptly() {
#ifdef _WIN32
    // The status of a program ended from outside (Ctrl+C), which Qt reports as a crash.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
#else
    ::kill(getpid(), SIGKILL);
#endif
    // Keeps the promise not to return should the call above come back.
    std::_Exit(9);
}

}  // namespace zarnic::testing
