// libFuzzer target: the rollback journal reader with names outside its folder. Whatever the
// journal holds - raw bytes under a good checksum, or entries naming files beyond the
// folder by "..", absolute paths, other separators - rolling it back creates, changes or
// removes nothing outside the data folder.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/JournalFixture.h"
#include "storage/Journal.h"
#include "storage/Value.h"

namespace fs = std::filesystem;
using zarnic::storage::Journal;
using zarnic::storage::StorageError;
using zarnic::testing::JournalFixtureEntry;

namespace {

// root/data is the data folder; everything else under root is outside it.
const fs::path& root() {
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "zarnic-journal-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return path;
}

void put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every path under root but the data folder, with its bytes.
std::map<std::string, std::string> outside() {
    std::map<std::string, std::string> seen;
    for (auto it = fs::recursive_directory_iterator(root()); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == root() / "data") {
            it.disable_recursion_pending();
            continue;
        }
        seen[it->path().string()] = fs::is_symlink(it->symlink_status())  ? "<link>"
                                    : it->is_regular_file()                ? bytesOf(it->path())
                                                                           : "<folder>";
    }
    return seen;
}

void prepare() {
    fs::remove_all(root());
    fs::create_directories(root() / "data" / "sub");
    fs::create_directories(root() / "outside");
    put(root() / "data" / "A.dbf", "table A");
    put(root() / "outside" / "victim.dbf", "outside");
    put(root() / "sibling.dbf", "sibling");
}

std::vector<std::string> hostileNames() {
    const std::string outsideFolder = fs::path(root() / "outside").string();
    return {"../outside/victim.dbf", "../sibling.dbf", "..", "../outside", outsideFolder + "/victim.dbf",
            outsideFolder + "/new.dbf", "..\\outside\\victim.dbf", "sub/../../outside/victim.dbf", "sub/x.dbf",
            "A.dbf", "a.DBF", "./A.dbf", "A.dbf/..", "Zarnic.lck", "Zarnic.jnl", "", ".", "C:victim.dbf"};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepare();
    FuzzedDataProvider in(data, size);
    std::string journal;
    if (in.ConsumeBool()) {
        journal = zarnic::testing::sealedJournal(in.ConsumeRemainingBytesAsString());
    } else {
        static const std::vector<std::string> names = hostileNames();
        std::vector<JournalFixtureEntry> entries(in.ConsumeIntegralInRange<std::size_t>(1, 4));
        for (JournalFixtureEntry& e : entries) {
            const auto pick = in.ConsumeIntegralInRange<std::size_t>(0, names.size());
            e.stored = pick < names.size() ? names[pick] : in.ConsumeRandomLengthString(40);
            e.originalSize = in.PickValueInArray<std::int64_t>({-1, 0, 3, 100});
            e.bytes = in.ConsumeRandomLengthString(16);
        }
        journal = zarnic::testing::journalOf(entries);
    }
    put(root() / "data" / "Zarnic.jnl", journal);
    const auto before = outside();
    try {
        Journal((root() / "data").string()).rollbackIfPresent();
    } catch (const StorageError&) {
        // Refused or failed: the journal stays, which is not what this target checks.
    }
    if (outside() != before) __builtin_trap();
    return 0;
}
