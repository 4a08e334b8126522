/*
 * Turns the single non-blocking step tryRange into waiting locks, and reads and writes the change
 * stamps as text. waitRange repeats tryRange until it succeeds or the timeout passes; the folder
 * lock and the shared table locks both go through it. The folder lock first passes the gate byte,
 * which is given back as soon as the folder byte is won or the wait fails. The lock functions do
 * not touch the stamps, so callers must hold the right lock themselves.
 */
#include "FolderLock.h"

#include <cstring>
#include <sstream>
#include <thread>

#include "FolderLockSlots.h"
#include "Value.h"

namespace zarnic::storage {

// Hashes the key in lower case, so "Items" and "ITEMS" give one slot. Two different keys can also
// meet in one slot and then share a lock. Programs using the same folder must compute the same
// slots, or their table locks would not see each other.
std::uint64_t tableLockSlot(const std::string& key) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : key) {
        h ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
        h *= 1099511628211ull;
    }
    return kTableLockBase + h % kTableLockSlots;
}

void FolderLock::waitRange(std::uint64_t offset, Mode mode, const std::string& what) {
    if (mode == Mode::Exclusive && !writable_) throw StorageError(folder_ + ": the data folder is read-only");
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    // The lock is tried before the clock is read, so even a timeout of zero gets one attempt.
    // Pauses double from 200 microseconds through 12.8 milliseconds and then stay at 20, so the
    // wait can overrun the deadline by about one pause.
    auto pause = std::chrono::microseconds(200);
    while (!tryRange(offset, mode)) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw StorageError(folder_ + ": " + what + " is held by another program; try again later");
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
}

void FolderLock::lock(Mode mode) {
    // Locks do not nest: asking twice for the same mode takes it once, and one unlock() gives it
    // up.
    if (mode == mode_) return;
    if (mode == Mode::None) {
        tryRange(kFolderLockOffset, Mode::None);
    } else if (!writable_) {
        // The gate needs an exclusive lock, which a read-only lock file does not allow, so such a
        // reader waits without queueing.
        waitRange(kFolderLockOffset, mode, "the data folder");
    } else {
        // The gate is taken exclusively even for a shared lock, so waiters pass one at a time.
        // Each of the two waits has its own full timeout, so a call can last about twice timeout_.
        waitRange(kGateOffset, Mode::Exclusive, "the data folder");
        try {
            waitRange(kFolderLockOffset, mode, "the data folder");
        } catch (...) {
            tryRange(kGateOffset, Mode::None);
            throw;
        }
        tryRange(kGateOffset, Mode::None);
    }
    mode_ = mode;
}

void FolderLock::useTable(const std::string& key) { waitRange(tableLockSlot(key), Mode::Shared, "table " + key); }

void FolderLock::releaseTable(const std::string& key) { tryRange(tableLockSlot(key), Mode::None); }

void FolderLock::useTableShared(const std::string& key) { waitRange(tableLockSlot(key), Mode::Shared, "table " + key); }

std::optional<std::map<std::string, std::uint64_t>> FolderLock::readStamps() const {
    const std::optional<std::string> content = readLockFile();
    if (!content) return std::nullopt;
    std::map<std::string, std::uint64_t> stamps;
    // An empty file is a new one and yields an empty map; nullopt is kept for content that cannot
    // be relied on.
    if (content->empty()) return stamps;
    // Layout: "ZRNSTAMP\n", then "<stamp hex> <key>\n" lines, then "END\n".
    std::istringstream in(*content);
    std::string line;
    if (!std::getline(in, line) || line != "ZRNSTAMP") return std::nullopt;
    while (std::getline(in, line)) {
        if (line == "END") return stamps;
        const auto space = line.find(' ');
        // The key is everything after the first space and may hold spaces itself: "1f my table"
        // gives the key "my table" the stamp 31.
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
    // The whole file is rewritten, so a table missing from the map loses its stamp. END goes last,
    // so that readStamps can tell a complete text from one cut short.
    out << "ZRNSTAMP\n" << std::hex;
    for (const auto& [key, stamp] : stamps) out << stamp << ' ' << key << '\n';
    out << "END\n";
    writeLockFile(out.str());
}

}  // namespace zarnic::storage
