// What of a large table stays in the process's memory: the records statements read, not the
// whole file that building an index passed over.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "storage/Database.h"
#include "storage/DbfTable.h"
#include "support/LinuxOnly.h"
#include "support/TestFolder.h"

using zarnic::storage::Database;
using zarnic::storage::DbfField;
using zarnic::storage::DbfTable;
using zarnic::storage::Value;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

// The pages of files this process holds, in KiB (Linux's RssFile).
long residentFileKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("RssFile:", 0) == 0) return std::stol(line.substr(8));
    return -1;
}

TEST(ResidentPagesTest, AnIndexBuiltOverALargeTableLeavesOnlyTheRowsLookedUpResident) {
    ZARNIC_LINUX_ONLY("tables mapped into memory and /proc/self/status");
    TestFolder folder;
    DbfTable table = DbfTable::create({DbfField::fromSql("ID", "DECIMAL(8,0)"), DbfField::fromSql("NOTE", "CHAR(150)")}, "T");
    constexpr int kRows = 200000;  // about 30 MiB
    for (int r = 0; r < kRows; ++r) table.appendRecord(table.encodeRecord({Value::of(std::int64_t{r}), Value::of("x")}));
    writeFile(folder.file("T.dbf"), table.fileImage());
    const long fileKiB = static_cast<long>(table.fileImage().size() / 1024);

    Database db(folder.path());
    const long before = residentFileKiB();
    ASSERT_GE(before, 0);
    for (const std::int64_t id : {std::int64_t{7}, std::int64_t{kRows / 2}, std::int64_t{kRows - 1}})
        EXPECT_EQ(db.query("SELECT COUNT(*) FROM T WHERE ID = ?", {Value::of(id)}).rows.at(0).at(0).integer, 1);
    EXPECT_LT(residentFileKiB() - before, fileKiB / 4) << "of a table of " << fileKiB << " KiB";

    // A statement that reads every record keeps them: the next one reads them in place.
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM T WHERE NOTE = 'x'").rows.at(0).at(0).integer, kRows);
    EXPECT_GT(residentFileKiB() - before, fileKiB / 2);
}

}  // namespace
