// The storage failures a clerk meets, as the message dialog shows them: a Romanian sentence
// without diacritics that names the table file and says what to do, the engine's technical
// line kept apart after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "storage/Database.h"
#include "support/TestFolder.h"

using zarnic::storage::Database;
using zarnic::storage::StorageError;
using zarnic::storage::Value;
using zarnic::testing::readFile;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// Header 32 + 2 * 32 + 1 = 97 bytes; records 1 + 8 + 10 = 19 bytes.
constexpr std::size_t kHeader = 97;

// The Database is a local, so it is gone when this returns and a case can then edit the file's
// bytes or permissions before the test opens its own Database on the folder.
void makeCereri(const TestFolder& folder) {
    Database db(folder.path());
    db.execute("CREATE TABLE Cereri (NUMES CHAR(8), VENITM DECIMAL(10,2))");
    db.execute("INSERT INTO Cereri VALUES (?, ?)", {Value::of("POPA"), Value::of(1200.5)});
}

// Hands back a copy, because the caught reference does not outlive the handler. An empty result
// means the action ran to its end; an exception of any other type passes through and fails the
// test.
std::optional<StorageError> failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const StorageError& e) {
        return e;
    }
    return std::nullopt;
}

// Compares byte sequences, so the letters with a comma below and those with a cedilla, which look
// alike but are encoded differently, are both listed.
bool hasDiacritics(const std::string& text) {
    for (const char* letter : {"ă", "â", "î", "ș", "ş", "ț", "ţ", "Ă", "Â", "Î", "Ș", "Ş", "Ț", "Ţ"})
        if (text.find(letter) != std::string::npos) return true;
    return false;
}

// One failure: fault prepares the files before a Database is opened on them, then use runs the
// statement that must throw. The three texts are searched for as parts of the message, not
// compared whole.
struct Case {
    const char* what;
    // Leaves the folder as the fault does; false when this account cannot make the fault.
    std::function<bool(const TestFolder&)> fault;
    std::function<void(Database&)> use;
    const char* says;      // in the clerk's text
    const char* toDo;      // what the clerk's text tells to do
    const char* technical; // in the detail
};

}  // namespace

TEST(ClerkMessagesTest, EachStorageFailureTellsTheClerkWhichFileAndWhatToDo) {
    const Case cases[] = {
        {"a damaged header",
         [](const TestFolder& f) {
             // Three bytes are fewer than the 32 of the fixed header part, so reading stops before
             // any column is known.
             writeFile(f.file("Cereri.dbf"), "\x03\x7e\x01");
             return true;
         },
         [](Database& db) { db.query("SELECT * FROM Cereri"); }, "este deteriorata", "Restaurati o salvare",
         "Cereri.dbf: damaged table: the header is truncated"},
        {"damaged rows",
         [](const TestFolder& f) {
             makeCereri(f);
             std::string image = readFile(f.file("Cereri.dbf"));
             // Offset 97 is the first byte after the header, the deletion flag of the first
             // record, hence row 1 in the expected detail.
             image[kHeader] = 'x';  // a record neither live nor deleted
             writeFile(f.file("Cereri.dbf"), image);
             return true;
         },
         [](Database& db) { db.execute("UPDATE Cereri SET NUMES = 'ION'"); }, "este deteriorata",
         "verificati dosarul cu zarnic-cli check", "Cereri.dbf: damaged table (row 1"},
        {"a value too large for N(10,2)",
         [](const TestFolder& f) {
             // The column is ten characters wide: 9999999.99 fills it exactly, while 15000000.00
             // needs eleven.
             makeCereri(f);
             return true;
         },
         [](Database& db) { db.execute("UPDATE Cereri SET VENITM = ?", {Value::of(15000000.0)}); },
         "Valoarea 15000000.00 este prea mare pentru campul VENITM al tabelei Cereri.dbf", "cel mult 9999999.99",
         "Cereri.dbf: value 15000000.00 does not fit column VENITM N(10,2)"},
        {"a table file gone",
         [](const TestFolder& f) {
             makeCereri(f);
             return true;
         },
         [](Database& db) {
             // This first query has to succeed, so that the failure comes from the removal and not
             // from opening the table.
             db.query("SELECT * FROM Cereri");
             fs::remove(db.tablePath("Cereri"));
             db.query("SELECT * FROM Cereri");
         },
         "Tabela Cereri.dbf din dosarul", "Verificati ca ati ales dosarul de date corect",
         "Cereri.dbf: the table file is missing"},
        {"a read-only table file",
         [](const TestFolder& f) {
             makeCereri(f);
             fs::permissions(f.file("Cereri.dbf"), fs::perms::owner_read);
             // Opening for append probes the permission without changing the contents. If it
             // succeeds, the read-only fault does not exist for this account and the case is
             // skipped.
             return !std::ofstream(f.file("Cereri.dbf"), std::ios::app);
         },
         [](Database& db) { db.execute("UPDATE Cereri SET NUMES = 'ION'"); }, "Fisierul Cereri.dbf din dosarul",
         "Verificati ca fisierul nu este doar pentru citire", "Cereri.dbf: cannot open for writing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        if (!c.fault(folder)) {
            std::cout << "[ SKIPPED  ] " << c.what << ": this account opens read-only files for writing (root does)\n";
            continue;
        }
        Database db(folder.path());
        const std::optional<StorageError> failure = failureOf([&] { c.use(db); });
        // A fatal check, since the lines below dereference the result; it ends the whole test, not
        // just this case.
        ASSERT_TRUE(failure) << "no error";
        const std::string& clerk = failure->clerkText();
        EXPECT_NE(clerk.find(c.says), std::string::npos) << clerk;
        EXPECT_NE(clerk.find(c.toDo), std::string::npos) << clerk;
        // The folder as the clerk knows it: with the system's separators.
        const std::string shownFolder = fs::path(folder.path()).make_preferred().string();
        // Also fatal: the erase below needs a found position, and npos would make it throw.
        ASSERT_NE(clerk.find(shownFolder), std::string::npos) << "names no folder: " << clerk;
        EXPECT_FALSE(hasDiacritics(clerk)) << clerk;
        std::string words = clerk;
        // The folder's path is cut out before the search for English words, as a path may itself
        // contain one, such as "file". The Romanian "Tabela" does not match "table".
        words.erase(words.find(shownFolder), shownFolder.size());
        for (const char* english : {"table", "column", "cannot", "error", "file"})
            EXPECT_EQ(words.find(english), std::string::npos) << english << " in: " << clerk;
        EXPECT_NE(failure->detail().find(c.technical), std::string::npos) << failure->detail();
        // The full text is the clerk's sentence, one line break, then the detail, so a caller can
        // split them again.
        EXPECT_EQ(std::string(failure->what()), clerk + "\n" + failure->detail());
    }
}
