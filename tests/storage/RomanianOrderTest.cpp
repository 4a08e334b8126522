// Romanian alphabetical order of names: the comparison, and the collation statements name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QString>

#include "storage/Database.h"
#include "storage/RomanianCollation.h"
#include "support/TestFolder.h"

using zarnic::storage::compareRomanian;
using zarnic::storage::Database;
using zarnic::storage::Value;
using zarnic::testing::TestFolder;

namespace {

// In the order a clerk expects: each Romanian letter after its base letter (Â after Ă), the
// cedilla and comma forms of Ş and Ţ as one letter, foreign accents and case only between texts
// otherwise alike (lower case first), and a stable order between the two ways of writing Ș.
const std::vector<std::string> kInOrder = {
    "balan",   "BALAN",    "BALANESCU", "BĂLAN",  "BĂRBU",  "BÂLC",   "BOŢAN",  "CAZAN",  "CÂMPEAN",
    "CRIŞAN",  "ILIE",     "IZVORANU",  "ÎNCU",   "JITARU", "SUCIU",  "SZABO",  "SZEKELY", "SZÉKELY",
    "SZILAGYI", "ŞERBAN",  "ştefan",    "ŞTEFAN", "ȘTEFAN", "ŞTIRBU", "TUDOR",  "ţucă",   "ŢUCĂ",
    "UNGUR",   "ZAHARIA",
};

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

TEST(RomanianOrder, ComparesEveryPairOfNamesInTheAlphabetsOrder) {
    for (std::size_t i = 0; i < kInOrder.size(); ++i) {
        EXPECT_EQ(compareRomanian(q(kInOrder[i]), q(kInOrder[i])), 0) << kInOrder[i];
        for (std::size_t j = i + 1; j < kInOrder.size(); ++j) {
            EXPECT_LT(compareRomanian(q(kInOrder[i]), q(kInOrder[j])), 0) << kInOrder[i] << " < " << kInOrder[j];
            EXPECT_GT(compareRomanian(q(kInOrder[j]), q(kInOrder[i])), 0) << kInOrder[j] << " > " << kInOrder[i];
        }
    }
}

TEST(RomanianOrder, IsTheOrderOfStatementsThatNameTheCollation) {
    TestFolder folder;
    Database db(folder.path());
    std::string rows;
    std::vector<Value> names;
    for (auto name = kInOrder.rbegin(); name != kInOrder.rend(); ++name) {
        rows += rows.empty() ? "(?)" : ", (?)";
        names.push_back(Value::of(*name));
    }
    std::vector<std::string> ordered;
    for (const auto& row : db.query("SELECT column1 FROM (VALUES " + rows + ") ORDER BY column1 COLLATE RO", names).rows)
        ordered.push_back(row.at(0).toText());
    EXPECT_EQ(ordered, kInOrder);
}

TEST(RomanianOrder, OrdersTheNamesOfATableAsItStoresThem) {
    // Windows-1250 has Ş and Ţ only with a cedilla: a name typed with a comma comes back with one,
    // and still sorts among the others as the same letter.
    TestFolder folder;
    Database db(folder.path());
    db.execute("CREATE TABLE Nume (NUME CHAR(32))");
    for (const char* name : {"ŢUCĂ", "ZAHARIA", "ȘTEFAN", "BOŢAN", "SZABO", "BĂLAN", "TUDOR", "CRIŞAN", "CÂMPEAN"})
        db.execute("INSERT INTO Nume (NUME) VALUES (?)", {Value::of(name)});
    std::vector<std::string> ordered;
    for (const auto& row : db.query("SELECT NUME FROM Nume ORDER BY NUME COLLATE RO").rows)
        ordered.push_back(row.at(0).toText());
    EXPECT_EQ(ordered, (std::vector<std::string>{"BĂLAN", "BOŢAN", "CÂMPEAN", "CRIŞAN", "SZABO", "ŞTEFAN", "TUDOR",
                                                 "ŢUCĂ", "ZAHARIA"}));
}

}  // namespace
