// A program that arranges for its own file to go, then runs a little longer before it ends,
// as the updater does when it is done.
//
//   self_removal_worker
//
// Exits 0 when the removal was arranged, 1 when it could not be.
#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "platform/SelfRemoval.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool arranged = zarnic::platform::removeOwnExecutable(QCoreApplication::applicationFilePath());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return arranged ? 0 : 1;
}
