/*
 * Checks how work files and private folders get their names and how old ones are cleared away, on
 * a real folder per test. TempFileName and MakePrivateDir both count up from 0 and take the first
 * name they can free, so the tests block names beforehand and look at which number comes back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/services/WorkFiles.h"
#include "support/TestFolder.h"

using zarnic::DelDir;
using zarnic::MakePrivateDir;
using zarnic::TempFileName;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

class WorkFilesTest : public ::testing::Test {
protected:
    TestFolder program;
    QString folder = QString::fromStdString(program.path());

    // Builds the expected paths with forward slashes, as QDir does, and the returned names must
    // match them as text.
    QString at(const QString& relative) const { return QDir(folder).filePath(relative); }
    void fileAt(const QString& relative) { writeFile(at(relative).toStdString(), "x"); }
};

TEST_F(WorkFilesTest, TempFileNameStartsAtZeroInTheTemporaryFolder) {
    EXPECT_EQ(TempFileName(folder, "Exp", ".xls"), at("TEMP/Exp0.xls"));
    EXPECT_TRUE(QFileInfo(at("TEMP")).isDir());
    // Only the name is handed out. The folder TEMP is made, but creating the file is left to the
    // caller.
    EXPECT_FALSE(QFile::exists(at("TEMP/Exp0.xls")));
}

TEST_F(WorkFilesTest, TempFileNameFreesAnOldFileForReuse) {
    QDir().mkpath(at("TEMP"));
    fileAt("TEMP/Exp0.xls");
    EXPECT_EQ(TempFileName(folder, "Exp", ".xls"), at("TEMP/Exp0.xls"));
    EXPECT_FALSE(QFile::exists(at("TEMP/Exp0.xls")));
}

TEST_F(WorkFilesTest, TempFileNameMovesOnPastNamesThatCannotBeFreed) {
    // A folder under the name cannot be removed as a file, whoever runs the test.
    QDir().mkpath(at("TEMP/Susp0.dbf"));
    // The first blocked name is an empty folder and this one holds a file, so neither kind may be
    // removed.
    QDir().mkpath(at("TEMP/Susp1.dbf"));
    fileAt("TEMP/Susp1.dbf/inside");
    EXPECT_EQ(TempFileName(folder, "Susp", ".dbf"), at("TEMP/Susp2.dbf"));
    EXPECT_TRUE(QFileInfo(at("TEMP/Susp0.dbf")).isDir());
}

TEST_F(WorkFilesTest, TempFileNameLeavesAWorkbookTheOfficeHoldsOpen) {
    QDir().mkpath(at("TEMP"));
    fileAt("TEMP/XLSTmp0.xlsx");
    // LibreOffice keeps a lock file with this name pattern beside a document it has open. Number 0
    // is therefore skipped, while number 1 has no lock and is deleted for reuse.
    fileAt("TEMP/.~lock.XLSTmp0.xlsx#");
    fileAt("TEMP/XLSTmp1.xlsx");
    EXPECT_EQ(TempFileName(folder, "XLSTmp", ".xlsx"), at("TEMP/XLSTmp1.xlsx"));
    EXPECT_TRUE(QFile::exists(at("TEMP/XLSTmp0.xlsx")));
    EXPECT_FALSE(QFile::exists(at("TEMP/XLSTmp1.xlsx")));
}

TEST_F(WorkFilesTest, TempFileNameGivesUpAfterAThousandNames) {
    // Folders block all the numbers from 0 to 999. The prefix itself ends in a digit, so the names
    // run from Anx20.dbf to Anx2999.dbf.
    for (int n = 0; n <= 999; ++n) QDir().mkpath(at("TEMP/Anx2" + QString::number(n) + ".dbf"));
    EXPECT_EQ(TempFileName(folder, "Anx2", ".dbf"), "");
}

TEST_F(WorkFilesTest, MakePrivateDirReusesTheFirstFolderEmptied) {
    EXPECT_EQ(MakePrivateDir(folder), at("TMP0"));
    fileAt("TMP0/work.tmp");
    EXPECT_EQ(MakePrivateDir(folder), at("TMP0"));
    EXPECT_TRUE(QDir(at("TMP0")).isEmpty());
}

TEST_F(WorkFilesTest, MakePrivateDirMovesOnPastANameItCannotUse) {
    fileAt("TMP0");  // a file, not a folder: no folder can be made under its name
    EXPECT_EQ(MakePrivateDir(folder), at("TMP1"));
    EXPECT_TRUE(QFileInfo(at("TMP1")).isDir());
    EXPECT_TRUE(QFileInfo(at("TMP0")).isFile());
}

TEST_F(WorkFilesTest, DelDirRemovesAWholeTree) {
    QDir().mkpath(at("old/a/b"));
    fileAt("old/a/b/c.txt");
    fileAt("old/d.txt");
    EXPECT_TRUE(DelDir(at("old")));
    EXPECT_FALSE(QFileInfo::exists(at("old")));
    // A folder that does not exist counts as removed.
    EXPECT_TRUE(DelDir(at("missing")));
}

}  // namespace
