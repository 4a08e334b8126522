#include "OperationCommit.h"

#include <ctime>

namespace zarnic::storage {

LocalDate LocalDate::today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

StampMap commitTables(const std::vector<CachedTable*>& dirty, const StampMap& current, const Journal& journal,
                      FolderLock& lock, std::mt19937_64& random, const std::function<void(const std::string&)>& step) {
    std::vector<JournalEntry> entries;
    for (CachedTable* t : dirty) entries.push_back(t->journalEntry());
    StampMap next = current;
    for (CachedTable* t : dirty) next[t->stampKey()] = random() | 1;
    const LocalDate today = LocalDate::today();
    try {
        journal.write(entries);
        step("journal");
        lock.writeStamps(next);
        std::vector<std::string> written;
        for (CachedTable* t : dirty) {
            t->writeChanges(today.year, today.month, today.day);
            written.push_back(t->path());
            step("table " + t->name());
        }
        fileio::flushFiles(written);
        journal.remove();
    } catch (...) {
        try {
            journal.rollbackIfPresent();
        } catch (...) {
            // The journal stays; the next statement of any program rolls it back.
        }
        throw;
    }
    step("commit");
    return next;
}

}  // namespace zarnic::storage
