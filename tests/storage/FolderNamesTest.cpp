// Folders and files whose names hold Romanian letters, as an office names them
// ("D:\Asistență socială\Zarnic", "Dispoziție ștergere.rtf"): every file call of the engine
// takes them as they are, on Windows too, where a narrow path would go through a code page
// without ș and ț.
#include <gtest/gtest.h>

#include <filesystem>

#include "storage/Database.h"
#include "storage/FileIo.h"
#include "support/TestFolder.h"

using zarnic::storage::Database;
using zarnic::storage::fsPath;
using zarnic::storage::Value;
using zarnic::testing::folderContents;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

TEST(FolderNamesTest, RomanianLettersInTheFolderAndItsFileNames) {
    const TestFolder root;
    const std::string folder = root.path() + "/Asistență socială/Zarnic/Data";
    std::filesystem::create_directories(fsPath(folder));
    writeFile(folder + "/Dispoziție ștergere.rtf", "{\\rtf1 [NUMES]}");
    {
        Database db(folder);
        db.execute("CREATE TABLE Cereri (IDCERERE DECIMAL(10,0), NUMES CHAR(32))");
        db.atomically([&] {
            for (int i = 1; i <= 3; ++i)
                db.execute("INSERT INTO Cereri (IDCERERE, NUMES) VALUES (?, 'ŞTEFĂNESCU')", {Value::of(std::int64_t{i})});
        });
        db.execute("DELETE FROM Cereri WHERE IDCERERE = 2");
        EXPECT_TRUE(db.packTable("Cereri"));
    }
    const auto files = folderContents(folder);
    EXPECT_EQ(files.count("Cereri.dbf"), 1u);
    EXPECT_EQ(files.at("Dispoziție ștergere.rtf"), "{\\rtf1 [NUMES]}");

    Database again(folder);  // a second connection finds the tables by their names
    const auto rows = again.query("SELECT IDCERERE, NUMES FROM Cereri ORDER BY 1").rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], Value::of(std::int64_t{3}));
    EXPECT_EQ(rows[1][1], Value::of("ŞTEFĂNESCU"));
}

}  // namespace
