// A program that restores an archive over its data folder and is killed (as kill -9, or
// TerminateProcess on Windows) just before the named step of the restore.
//
//   restore_worker PROGRAM_FOLDER ARCHIVE STEP
//
// The data folder is PROGRAM_FOLDER/Data. Exits 0 when the restore ended without reaching the
// step, 1 when it failed.
#include <QString>
#include <iostream>

#include "core/backup/DataBackup.h"
#include "storage/Database.h"
#include "support/ChildProcess.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString archive = QString::fromLocal8Bit(argv[2]);
    const QString fatal = QString::fromLocal8Bit(argv[3]);
    try {
        zarnic::storage::Database db((program + "/Data").toStdString());
        const zarnic::RestoreResult result =
            zarnic::restoreBackup(db, program, archive, nullptr, [&](const QString& step) {
                if (step == fatal) zarnic::testing::endThisProcessAbruptly();
            });
        if (result.outcome != zarnic::RestoreResult::Outcome::Restored) {
            std::cerr << result.problem.toStdString() << '\n';
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
