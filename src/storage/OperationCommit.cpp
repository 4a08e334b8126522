/*
 * Replaces the changed table files in an order that lets a failure be undone folder by folder.
 * Tables are first grouped into one journal per folder. The journals are written while the
 * caller's side work runs on a second thread; then stamps, table files, flush and journal removal
 * follow in turn. An exception in that sequence brings a rollback attempt on each journal before
 * it is passed on.
 */
#include "OperationCommit.h"

#include "FileIo.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <future>

namespace zarnic::storage {

namespace fs = std::filesystem;

LocalDate LocalDate::today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    // tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 2 give 2024 and 3.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

StampMap commitTables(const std::vector<CachedTable*>& dirty, const StampMap& current, const Journal& journal,
                      FolderLock& lock, std::mt19937_64& random, const std::function<void()>& alongsideJournal,
                      const std::function<void(const std::string&)>& step) {
    // One journal per folder; the data folder's is written last and removed first.
    std::vector<std::pair<Journal, std::vector<JournalEntry>>> journals;
    journals.emplace_back(journal, std::vector<JournalEntry>{});
    for (CachedTable* t : dirty) {
        const std::string folder = utf8Path(fsPath(t->path()).parent_path());
        auto it = std::find_if(journals.begin(), journals.end(),
                               [&](const auto& j) { return fsPath(j.first.folder()) == fsPath(folder); });
        if (it == journals.end()) it = journals.insert(journals.end(), {Journal(folder), {}});
        it->second.push_back(t->journalEntry());
    }
    StampMap next = current;
    // The lowest bit is set so that a new stamp cannot be 0: a draw of 6 is stored as 7.
    for (CachedTable* t : dirty) next[t->stampKey()] = random() | 1;
    const LocalDate today = LocalDate::today();
    try {
        {
            // The future waits for the thread when it goes, also when a journal write throws.
            std::future<void> alongside = std::async(std::launch::async, alongsideJournal);
            // Backwards, so index 0, the data folder's journal, comes last. One without entries is
            // neither written here nor removed below.
            for (auto j = journals.rbegin(); j != journals.rend(); ++j)
                if (!j->second.empty()) j->first.write(j->second);
            // get() rethrows what the side work threw, ending the operation before stamps or
            // tables are touched.
            alongside.get();
        }
        step("journal");
        lock.writeStamps(next);
        std::vector<std::string> written;
        for (CachedTable* t : dirty) {
            t->writeChanges(today.year, today.month, today.day);
            written.push_back(t->path());
            step("table " + t->name());
        }
        fileio::flushFiles(written);
        for (const auto& [folderJournal, entries] : journals)
            if (!entries.empty()) folderJournal.remove();
    } catch (...) {
        for (const auto& [folderJournal, entries] : journals) {
            try {
                folderJournal.rollbackIfPresent();
            } catch (...) {
                // The journal stays; the next statement of any program rolls it back.
            }
        }
        throw;
    }
    // Outside the try: the journals are gone, so a throw from here undoes nothing.
    step("commit");
    return next;
}

}  // namespace zarnic::storage
