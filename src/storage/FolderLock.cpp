/*
 * Builds timed waits, the folder lock and the stamp file on three platform calls: tryRange,
 * readLockFile and writeLockFile. Folder and table waits both end in waitRange, which repeats the
 * non-blocking tryRange until it succeeds or the timeout passes. A folder lock on a writable file
 * goes through the gate first, and mode_ records the folder lock alone, not the gate or the table
 * locks. Stamps are stored as text with a closing line that shows the write was complete.
 */
#include "FolderLock.h"

#include <cstring>
#include <sstream>
#include <thread>

#include "FileIo.h"
#include "FolderLockSlots.h"
#include "StorageError.h"
#include "WaitNotice.h"

namespace zarnic::storage {

// Every program using the folder must compute the same slot, so a change here breaks exclusion
// between old and new programs. Two keys may hash to one slot and then contend as if they were one
// table.
std::uint64_t tableLockSlot(const std::string& key) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : key) {
        h ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
        h *= 1099511628211ull;
    }
    return kTableLockBase + h % kTableLockSlots;
}

namespace {

// What the clerk reads while the folder lock is awaited, and once the wait has given up.
const std::string kFolderWaitText = "Astept eliberarea dosarului de date...";

std::string folderHeld(const std::string& folder) {
    return "Dosarul de date este folosit de alt calculator (" + folder + "). Incercati din nou peste cateva momente.";
}

}  // namespace

void FolderLock::waitRange(std::uint64_t offset, Mode mode, Waiting& waiting, const std::string& gaveUp) {
    // Without this test tryRange would refuse each attempt, and the clerk would wait out the whole
    // timeout for a lock that cannot be had.
    if (mode == Mode::Exclusive && !writable_)
        throw StorageError("Dosarul de date " + folder_ +
                           " nu poate fi scris: este doar pentru citire. Cereti administratorului dreptul de scriere "
                           "in dosar, apoi porniti din nou programul.");
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    auto pause = std::chrono::microseconds(200);
    // The attempt comes before the deadline check, so even a zero timeout gets one try.
    while (!tryRange(offset, mode)) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw StorageError(gaveUp, "lock range " + std::to_string(offset) + " of " + path_ + " still held after " +
                                           std::to_string(timeout_.count()) + " ms");
        waiting.tick();
        std::this_thread::sleep_for(pause);
        // The pause doubles from 0.2 ms through 0.4 and 0.8 up to 12.8 ms, then stays at 20 ms:
        // short holds are noticed quickly, long ones cost little polling.
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
}

void FolderLock::waitForTable(const std::string& key) {
    // The key of a table of this folder is its file name; of any other, its path.
    const bool ofThisFolder = key.find_first_of("/\\") == std::string::npos;
    const std::string file = fileInFolder(ofThisFolder ? folder_ + "/" + key : key);
    Waiting waiting("Astept eliberarea tabelei " + utf8Path(fsPath(key).filename()) + "...", timeout_);
    waitRange(tableLockSlot(key), Mode::Shared, waiting,
              "Tabela " + file + " este folosita de alt calculator. Incercati din nou peste cateva momente.");
}

void FolderLock::lock(Mode mode) {
    // Locks are not counted: a second call with the same mode does nothing, and one unlock
    // releases it.
    if (mode == mode_) return;
    if (mode == Mode::None) {
        tryRange(kFolderLockOffset, Mode::None);
        mode_ = mode;
        return;
    }
    // One wait for the clerk, at the gate and then at the lock.
    Waiting waiting(kFolderWaitText, timeout_);
    const std::string held = folderHeld(folder_);
    // A file opened only for reading cannot take the exclusive gate lock, so its readers go
    // straight to the folder byte.
    if (!writable_) {
        waitRange(kFolderLockOffset, mode, waiting, held);
    } else {
        // Readers take the gate exclusively too, so one waiter at a time tries for the folder
        // byte.
        waitRange(kGateOffset, Mode::Exclusive, waiting, held);
        try {
            waitRange(kFolderLockOffset, mode, waiting, held);
        } catch (...) {
            // Left held, the gate would block every later waiter for as long as this object lives.
            tryRange(kGateOffset, Mode::None);
            throw;
        }
        tryRange(kGateOffset, Mode::None);
    }
    mode_ = mode;
}

void FolderLock::useTable(const std::string& key) { waitForTable(key); }

void FolderLock::releaseTable(const std::string& key) { tryRange(tableLockSlot(key), Mode::None); }

// Asking for shared on a range this connection holds exclusively converts that lock, so the same
// wait serves both calls.
void FolderLock::useTableShared(const std::string& key) { waitForTable(key); }

std::optional<std::map<std::string, std::uint64_t>> FolderLock::readStamps() const {
    const std::optional<std::string> content = readLockFile();
    if (!content) return std::nullopt;
    std::map<std::string, std::uint64_t> stamps;
    // A newly created lock file is empty, which means no stamps yet rather than damage.
    if (content->empty()) return stamps;
    // Layout: "ZRNSTAMP\n", then "<stamp hex> <key>\n" lines, then "END\n".
    std::istringstream in(*content);
    std::string line;
    if (!std::getline(in, line) || line != "ZRNSTAMP") return std::nullopt;
    while (std::getline(in, line)) {
        if (line == "END") return stamps;
        const auto space = line.find(' ');
        // The split is at the first space, so a key may contain spaces: "1f My list.dbf" gives
        // stamp 31 for "My list.dbf".
        if (space == std::string::npos || space == 0) return std::nullopt;
        try {
            stamps[line.substr(space + 1)] = std::stoull(line.substr(0, space), nullptr, 16);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;  // no END: a write was cut short
}

void FolderLock::writeStamps(const std::map<std::string, std::uint64_t>& stamps) {
    std::ostringstream out;
    out << "ZRNSTAMP\n" << std::hex;
    // The map replaces the whole file, so it must hold the stamps of unchanged tables too.
    for (const auto& [key, stamp] : stamps) out << stamp << ' ' << key << '\n';
    out << "END\n";
    writeLockFile(out.str());
}

}  // namespace zarnic::storage
