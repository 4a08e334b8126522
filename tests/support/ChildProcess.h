// A program of the build started with its arguments, no shell between, for the tests that
// hear what it says first, kill it at a moment of their choosing or wait for its exit status.
// Killing is abrupt on every system (SIGKILL, or TerminateProcess on Windows): nothing of the
// program runs after it, as when the machine loses power under it.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace zarnic::testing {

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();  // a program still running is killed
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line the program prints on its standard output, without its end; empty when
    // it ends first.
    std::string readLine();
    void kill();
    // Its exit status once it has ended, or -1 when it did not end by itself.
    int wait();

private:
    std::unique_ptr<QProcess> process_;
};

// Ends the calling program at once, as a kill from outside would: no destructor, no flush,
// no handler (SIGKILL, or TerminateProcess on Windows). The worker programs call it at the
// step a test names.
[[noreturn]] void endThisProcessAbruptly();

}  // namespace zarnic::testing
