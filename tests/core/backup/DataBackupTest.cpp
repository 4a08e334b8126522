// Backing up a data folder and restoring one: what the archive holds, consistency against
// a writer in another process and a crashed operation, the automatic archive names, and a
// restore that fails, is refused or is killed without losing the current data.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/backup/ArchiveEntryCache.h"
#include "core/backup/BackupArchive.h"
#include "core/backup/DataBackup.h"
#include "storage/Database.h"
#include "storage/FolderLock.h"
#include "support/TestFolder.h"

using namespace zarnic;
using zarnic::storage::Database;
using zarnic::storage::Value;
using zarnic::testing::folderContents;
using zarnic::testing::readFile;
using zarnic::testing::runCommand;
using zarnic::testing::shellQuote;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;
using Files = std::map<std::string, std::string>;

namespace {

// Paths are built as std::string because the storage and test helpers take that, and converted
// here for Qt and for the backup functions, which take QString.
QString q(const std::string& text) { return QString::fromStdString(text); }

// What a folder holds as data: every file but the lock file a connection makes.
Files dataFiles(const std::string& folder) {
    // Erasing by key does nothing when the lock file is absent, so the same helper serves a folder
    // with an open connection and one without, such as DataBAK, and the two can be compared
    // directly.
    Files files = folderContents(folder);
    files.erase("Zarnic.lck");
    return files;
}

// Tables A and B with `rows` rows each, their N all `value`, and a settings file.
void fillFolder(Database& db, int rows, int value) {
    // Both tables and all their rows go in as one operation, so the folder goes from empty to
    // filled in a single commit.
    db.atomically([&] {
        for (const char* table : {"A", "B"}) {
            db.execute(std::string("CREATE TABLE ") + table + " (N DECIMAL(10,0), TAG CHAR(20))");
            for (int i = 0; i < rows; ++i)
                db.execute(std::string("INSERT INTO ") + table + " (N, TAG) VALUES (?, ?)",
                           {Value::of(static_cast<std::int64_t>(value)), Value::of("row " + std::to_string(i))});
        }
    });
    // The settings are a plain file beside the tables, written after the operation and not part of
    // it. With value 7 it reads ANCURENT=7, so data filled with different values also differs in
    // this file.
    writeFile(db.folder() + "/Zarnic.set", "[CONST]\nANCURENT=" + std::to_string(value) + "\n");
}

// A program folder with its data folder and the machine folder beside it.
struct ProgramFolder {
    // The order of the members matters. Each path is built from the one declared above it, and db
    // comes last so that it is destroyed first, closing the connection before the folder under it
    // goes.
    TestFolder root;
    std::string program = root.path() + "/program";
    std::string data = program + "/Data";
    std::string machine = root.path() + "/machine";
    std::unique_ptr<Database> db;

    explicit ProgramFolder(Database::Options options = {}) {
        // Both folders are made before the connection opens, since the database works inside a
        // folder that is already there.
        QDir().mkpath(q(data));
        QDir().mkpath(q(machine));
        db = std::make_unique<Database>(data, std::move(options));
    }
    // A restore moves the data it replaces to this folder beside Data. The constructor does not
    // make it, so a test can tell whether a restore did.
    std::string previous() const { return program + "/DataBAK"; }
};

// An archive of another folder: tables A, B and the register's Cereri, 3 rows each of value
// 7, and settings.
std::string restorableArchive(const TestFolder& where) {
    // The source folder lies beside the program folder and not in it, so the listings of the
    // program folder that the restore tests check are not disturbed.
    const std::string source = where.path() + "/source";
    QDir().mkpath(q(source));
    {
        Database db(source);
        fillFolder(db, 3, 7);
        // Cereri is what makes this archive acceptable: one holding tables but none of the
        // register is refused with ArchiveWithoutTables, as AnUnusableArchiveRestoresNothing
        // shows.
        db.execute("CREATE TABLE Cereri (N DECIMAL(10,0))");
        db.execute("INSERT INTO Cereri (N) VALUES (7)");
    }
    // The connection above is closed by the end of its block before the files are read, so the
    // archive gets tables that nobody is writing.
    const std::string archive = where.path() + "/copie.zrn";
    QStringList files;
    // The files are named one by one, which keeps the connection's lock file out of the archive.
    for (const char* name : {"A.dbf", "B.dbf", "Cereri.dbf", "Zarnic.set"}) files << q(source + "/" + name);
    EXPECT_TRUE(CompressFiles(q(archive), files));
    return archive;
}

// Entry fields and one zlib stream, as an archive lays them out.
std::string le32(std::uint32_t value) {
    std::string out;
    // The lowest byte goes first whatever the machine's own byte order: 258 becomes 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
    return out;
}
std::string entry(const std::string& name, const std::string& content) {
    // compressBound gives the largest size the stream can need. compress2 then sets size to the
    // length it really wrote, and the resize below cuts the unused tail, which would otherwise be
    // read as the start of the next entry.
    uLongf size = compressBound(content.size());
    std::string stream(size, '\0');
    compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
              content.size(), 9);
    stream.resize(size);
    // The layout is name length, name, size of the unpacked content, stream. The length of the
    // stream itself is not stored, so the next entry can be found only by inflating this one to
    // its end.
    return le32(name.size()) + name + le32(content.size()) + stream;
}

// Whether the tables of a folder show one committed state of the operations of
// storage_worker: every N of A and of B equal to the number of rows of C. Returns that number.
std::string expectOneCommittedState(const std::string& folder) {
    // This opens a connection of its own on the folder, so checks on which files an unpacked
    // archive holds belong before the call.
    Database db(folder);
    // The at() calls throw when a query gives no row, so a missing result fails the test instead
    // of reading past the end.
    const auto one = [&](const std::string& sql) { return db.query(sql).rows.at(0).at(0).toText(); };
    const std::string rowsOfC = one("SELECT COUNT(*) FROM C");
    // Equal minimum and maximum mean that all rows carry the same N. If C has 4 rows, a table half
    // updated from 3 to 4 gives MIN 3 and MAX 4 and fails, and so does a table left wholly at 3.
    for (const char* table : {"A", "B"}) {
        EXPECT_EQ(one(std::string("SELECT MIN(N) FROM ") + table), rowsOfC) << table;
        EXPECT_EQ(one(std::string("SELECT MAX(N) FROM ") + table), rowsOfC) << table;
    }
    return rowsOfC;
}

// Each call within one test needs its own name, because files left by an earlier call would mix
// with the new ones.
std::string unpacked(const TestFolder& where, const std::string& archive, const std::string& name) {
    const std::string folder = where.path() + "/" + name;
    QDir().mkpath(q(folder));
    // False is the good result here, the opposite of CompressFiles above.
    EXPECT_FALSE(DecompressFiles(q(archive), q(folder)));
    return folder;
}

}  // namespace

// ---- backup ----

TEST(DataBackupTest, ArchiveHoldsTheNonEmptyFilesWithoutIndexes) {
    ProgramFolder run;
    fillFolder(*run.db, 2, 1);
    // With the settings gone, the two tables are the only files expected in the archive. The empty
    // gol.txt and the index A.MDX written next have to be left out.
    QFile::remove(q(run.data + "/Zarnic.set"));
    writeFile(run.data + "/gol.txt", "");
    writeFile(run.data + "/A.MDX", "index pages");
    std::string table = readFile(run.data + "/A.dbf");
    // The flag tells a reader that an index file belongs to the table. The archive leaves the
    // index out, so its copy of the table must have the flag cleared, or it would announce a file
    // that is not there.
    table[28] = 1;  // the production-index flag
    writeFile(run.data + "/A.dbf", table);
    // Taken after the edits above, so the comparison at the end covers the flag, the index and the
    // empty file too: the flag may be cleared in the copy but not in the data folder.
    const Files before = dataFiles(run.data);
    const std::string archive = run.root.path() + "/out.zrn";

    const BackupResult result = writeBackup(*run.db, q(run.machine), q(archive));

    ASSERT_EQ(result.outcome, BackupResult::Outcome::Written) << result.problem.toStdString();
    const Files inArchive = folderContents(unpacked(run.root, archive, "check"));
    std::vector<std::string> names;
    // The map hands out its names in sorted order, so they can be compared with a fixed list.
    for (const auto& [name, bytes] : inArchive) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.dbf", "B.dbf"}));
    EXPECT_EQ(inArchive.at("A.dbf")[28], 0);
    // Everything after the flag byte has to match the source, which shows that clearing it touched
    // neither the rest of the header nor the rows.
    EXPECT_EQ(inArchive.at("A.dbf").substr(29), table.substr(29));
    EXPECT_EQ(dataFiles(run.data), before) << "the data folder itself is left as it was";
    EXPECT_TRUE(QDir(q(run.machine + "/TEMP")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        << "the working copy is gone";
}

TEST(DataBackupTest, ACrashedOperationIsRolledBackBeforeTheCopy) {
    ProgramFolder run;
    // The connection of this run is closed first, so that the worker process has the folder to
    // itself.
    run.db.reset();
    ASSERT_EQ(runCommand(std::string(ZARNIC_STORAGE_WORKER) + " " + shellQuote(run.data) + " prepare"), 0);
    // An operation killed after its journal and its first table were written.
    runCommand(std::string(ZARNIC_STORAGE_WORKER) + " " + shellQuote(run.data) + " die-at " + shellQuote("table B"));
    // The journal proves that the worker died in the middle of its operation. Without this check a
    // worker that finished or never started would let the test pass with nothing to roll back.
    ASSERT_TRUE(QFile::exists(q(run.data + "/Zarnic.jnl")));
    run.db = std::make_unique<Database>(run.data);
    const std::string archive = run.root.path() + "/out.zrn";

    ASSERT_EQ(writeBackup(*run.db, q(run.machine), q(archive)).outcome, BackupResult::Outcome::Written);

    const std::string folder = unpacked(run.root, archive, "check");
    // Looked for before expectOneCommittedState opens a connection on the unpacked folder, so the
    // answer speaks of the archive alone.
    EXPECT_FALSE(QFile::exists(q(folder + "/Zarnic.jnl")));
    expectOneCommittedState(folder);
}

// The evening backup keeps its entries in the machine's folder, for tomorrow's to copy.
TEST(DataBackupTest, TheBackupKeepsTheEntriesOfItsFilesInTheMachineFolder) {
    ProgramFolder run;
    fillFolder(*run.db, 2, 1);
    const std::string archive = run.root.path() + "/out.zrn";
    ASSERT_EQ(writeBackup(*run.db, q(run.machine), q(archive)).outcome, BackupResult::Outcome::Written);
    // Between the two backups only A changes. The entry kept for the old A.dbf no longer fits,
    // while those of B.dbf and Zarnic.set still do.
    run.db->execute("INSERT INTO A (N, TAG) VALUES (2, 'added')");

    // The second backup writes over the first at the same path and finds the entries the first one
    // left.
    ASSERT_EQ(writeBackup(*run.db, q(run.machine), q(archive)).outcome, BackupResult::Outcome::Written);

    const Files entries = folderContents(archiveCacheFolder(q(run.machine)).toStdString());
    // Four entries would mean that the old A.dbf was kept beside the new one, and the cache would
    // then grow with every changed table.
    EXPECT_EQ(entries.size(), 3u) << "A.dbf as it is now, B.dbf, Zarnic.set";
    const std::string folder = unpacked(run.root, archive, "check");
    // The count alone does not show which A.dbf went into the archive. Packing the kept entry of
    // the old table would lose the row just added, and this comparison would fail.
    EXPECT_EQ(readFile(folder + "/A.dbf"), readFile(run.data + "/A.dbf"));
}

TEST(DataBackupTest, AFolderHeldPastTheTimeOutWritesNoArchive) {
    Database::Options quick;
    // A short wait keeps the test quick, as the backup has to run into the time-out before it
    // gives up.
    quick.lockTimeout = std::chrono::milliseconds(200);
    ProgramFolder run(quick);
    // The folder is filled before the lock below is taken, since afterwards this connection could
    // not write either.
    fillFolder(*run.db, 2, 1);
    // A second lock object stands for the other program. It is declared after run and so is
    // released before the connection closes.
    storage::FolderLock writer(run.data);  // another program in the middle of an operation
    writer.lock(storage::FolderLock::Mode::Exclusive);
    const std::string archive = run.root.path() + "/out.zrn";
    // An archive already at the target shows that the failure comes before the target is opened
    // for writing: opening it first would have emptied it.
    writeFile(archive, "an earlier archive");

    const BackupResult result = writeBackup(*run.db, q(run.machine), q(archive));

    // The outcome tells the caller that it was the copying of the data that failed and not the
    // writing of the archive.
    EXPECT_EQ(result.outcome, BackupResult::Outcome::NoWorkingCopy);
    EXPECT_FALSE(result.problem.isEmpty());
    EXPECT_EQ(readFile(archive), "an earlier archive");
    EXPECT_TRUE(QDir(q(run.machine + "/TEMP")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST(DataBackupTest, ArchivesTakenWhileAnotherProcessWritesHoldCommittedStates) {
    ProgramFolder run;
    // The tables are prepared by the worker with no connection of this run open. The backup's
    // connection is opened only once the writer is at work.
    run.db.reset();
    ASSERT_EQ(runCommand(std::string(ZARNIC_STORAGE_WORKER) + " " + shellQuote(run.data) + " prepare"), 0);
    QProcess writer;
    writer.start(ZARNIC_STORAGE_WORKER, {q(run.data), "loop"});
    // Waiting for the writer's first output makes sure that something was committed before the
    // first archive is taken; otherwise the count of C could rightly be 0.
    ASSERT_TRUE(writer.waitForReadyRead(10000)) << "the writer never committed";
    run.db = std::make_unique<Database>(run.data);

    // Several archives are taken because a single one could fall between two operations by luck.
    // Each gets its own file and its own folder to unpack in.
    for (int i = 0; i < 6; ++i) {
        const std::string archive = run.root.path() + "/out" + std::to_string(i) + ".zrn";
        ASSERT_EQ(writeBackup(*run.db, q(run.machine), q(archive)).outcome, BackupResult::Outcome::Written);
        SCOPED_TRACE("archive " + std::to_string(i));
        // Any committed state will do, since the writer moves on between archives. Zero is ruled
        // out because the writer had committed before the loop began.
        EXPECT_NE(expectOneCommittedState(unpacked(run.root, archive, "check" + std::to_string(i))), "0");
    }
    // A writer that had stopped early would have left a quiet folder, and the archives would prove
    // nothing about copying during writes.
    EXPECT_EQ(writer.state(), QProcess::Running) << "the writer went on the whole time";
    writer.kill();
    // Waits until the process is really gone, so that it holds no files when the test folder goes
    // out of scope.
    writer.waitForFinished();
}

TEST(DataBackupTest, AutomaticArchivesOfOneDayAreNumberedFromZero) {
    TestFolder root;
    // Neither salvari nor noi exists yet, so both levels have to be made.
    const QString folder = q(root.path() + "/salvari/noi");
    const QDate day(2026, 12, 14);

    const QString first = automaticBackupArchive(folder, day);
    EXPECT_EQ(first, folder + "/14122026_0.zrn");
    EXPECT_TRUE(QDir(folder).exists()) << "the backup folder is made when missing";
    // A file with number 0 now exists, so the next name for the same day takes number 1. Another
    // day starts again at 0.
    writeFile(first.toStdString(), "archive");
    EXPECT_EQ(automaticBackupArchive(folder, day), folder + "/14122026_1.zrn");
    EXPECT_EQ(automaticBackupArchive(folder, QDate(2027, 1, 5)), folder + "/05012027_0.zrn");
}

TEST(DataBackupTest, WriteTestNeverEmptiesAnExistingArchive) {
    TestFolder root;
    // Nothing exists at this path, so the test of writing has to create a file and must take it
    // away again. Left behind, it would look like an archive of that day and use up its number.
    const std::string fresh = root.path() + "/14122026_0.zrn";
    EXPECT_TRUE(canWriteArchive(q(fresh)));
    EXPECT_FALSE(QFile::exists(q(fresh))) << "the test file is deleted again";

    const std::string opened = root.path() + "/deschisa.zrn";
    writeFile(opened, "the archive the run was opened from");
    // The file is already there, so here neither its content may change nor the file be deleted
    // after the test.
    EXPECT_TRUE(canWriteArchive(q(opened)));
    EXPECT_EQ(readFile(opened), "the archive the run was opened from");

    // A plain file used as if it were a folder makes the path impossible to create, without
    // relying on permissions, which an administrator account would pass.
    writeFile(root.path() + "/file", "x");
    EXPECT_FALSE(canWriteArchive(q(root.path() + "/file/inside.zrn")));
}

// ---- restore ----

TEST(DataBackupTest, RestorePutsTheArchiveInPlaceAndKeepsTheDataAsDataBAK) {
    ProgramFolder run;
    fillFolder(*run.db, 2, 1);
    // The state the restore is to move aside, taken before the call because Data holds the
    // archive's files afterwards.
    const Files current = dataFiles(run.data);
    QDir().mkpath(q(run.previous()));
    // A leftover of an earlier restore. The comparison of DataBAK with current fails if this file
    // survives, so DataBAK has to be replaced and not merged into.
    writeFile(run.previous() + "/older.txt", "an earlier restore's data");
    const std::string archive = restorableArchive(run.root);

    const RestoreResult result = restoreBackup(*run.db, q(run.program), q(archive));

    ASSERT_EQ(result.outcome, RestoreResult::Outcome::Restored) << result.problem.toStdString();
    // The expected content comes from unpacking the same archive separately. Files of the old data
    // folder may not remain among the restored ones.
    EXPECT_EQ(dataFiles(run.data), folderContents(unpacked(run.root, archive, "expected")));
    EXPECT_EQ(dataFiles(run.previous()), current) << "DataBAK is replaced by the data folder";
    EXPECT_EQ(QDir(q(run.program)).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Data", "DataBAK"}))
        << "the unpack folder is gone";
}

TEST(DataBackupTest, AnUnusableArchiveRestoresNothing) {
    using Outcome = RestoreResult::Outcome;
    // The bytes of one real table with a single row, used below under several entry names, so that
    // a case fails for the reason it names and not for a bad table.
    const std::string table = [] {
        TestFolder source;
        Database db(source.path());
        db.execute("CREATE TABLE T (N DECIMAL(10,0))");
        db.execute("INSERT INTO T (N) VALUES (1)");
        return readFile(source.path() + "/T.dbf");
    }();
    std::string damagedSecond = le32(3) + entry("Cereri.dbf", table) + entry("Benef.dbf", table) + entry("Log.dbf", table);
    // The second entry begins after the 4 bytes of the entry count and the whole first entry.
    // Packing the same content again gives the same length, so the offset fits the archive built
    // above.
    const std::size_t second = 4 + entry("Cereri.dbf", table).size();
    // Skips the name length (4), the name Benef.dbf (9), the content size (4) and 10 bytes of the
    // stream, of which the first 2 are the zlib header. The XOR flips bits, so the byte is sure to
    // change.
    damagedSecond[second + 4 + 9 + 4 + 10] ^= 0x55;  // inside the second entry's deflate data
    // The damaged second entry costs the third as well, because without a stored stream length the
    // third cannot be found; hence the text about one more file. In the case with a wrong size,
    // offset 14 is the size field, after the name length (4) and the name Cereri.dbf (10), and it
    // claims one byte more than the stream gives. An empty text in the last column means that it
    // is not compared.
    const struct {
        const char* name;
        std::string archive;
        Outcome outcome;
        QString what;  // what the clerk is told of the archive
    } cases[] = {
        {"second entry damaged", damagedSecond, Outcome::ArchiveDamaged, "Benef.dbf si inca un fisier de dupa el"},
        {"an entry shorter than its size", le32(1) + entry("Cereri.dbf", table).replace(14, 4, le32(table.size() + 1)),
         Outcome::ArchiveDamaged, "Cereri.dbf"},
        {"not an archive", "text", Outcome::ArchiveDamaged, "nici un fisier (inceputul salvarii este deteriorat)"},
        {"a name twice in other letter case", le32(2) + entry("Cereri.dbf", table) + entry("CERERI.DBF", table),
         Outcome::ArchiveNamesTwice, "CERERI.DBF"},
        {"only a text file", le32(1) + entry("citeste.txt", "not a table"), Outcome::ArchiveWithoutTables, {}},
        {"tables, none of the register", le32(1) + entry("A.dbf", table), Outcome::ArchiveWithoutTables, {}},
        {"only empty files", le32(2) + entry("Cereri.dbf", "") + entry("gol.txt", ""), Outcome::ArchiveWithoutTables, {}},
        {"a table the codec refuses", le32(2) + entry("Cereri.dbf", table) + entry("Benef.dbf", "not a table at all"),
         Outcome::ArchiveUnusable, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets new folders, so nothing left by one archive can hide or cause a result of
        // the next.
        ProgramFolder run;
        fillFolder(*run.db, 2, 1);
        QDir().mkpath(q(run.previous()));
        writeFile(run.previous() + "/older.txt", "an earlier restore's data");
        const Files current = dataFiles(run.data);
        const std::string archive = run.root.path() + "/copie.zrn";
        writeFile(archive, c.archive);

        // The archive has to be judged before DataBAK is deleted and Data moved: older.txt could
        // not be brought back afterwards.
        const RestoreResult result = restoreBackup(*run.db, q(run.program), q(archive));

        EXPECT_EQ(result.outcome, c.outcome) << result.problem.toStdString();
        EXPECT_FALSE(result.problem.isEmpty());
        if (!c.what.isEmpty()) {
            EXPECT_EQ(result.what, c.what);
        }
        EXPECT_EQ(dataFiles(run.data), current);
        EXPECT_EQ(dataFiles(run.previous()), (Files{{"older.txt", "an earlier restore's data"}}))
            << "a refused archive leaves DataBAK alone";
        EXPECT_TRUE(QDir(q(run.program)).entryList(QDir::Files).isEmpty()) << "no marker left";
        // Data and DataBAK stand alone in the program folder, so a refused restore also clears
        // away the folder it unpacked into.
        EXPECT_EQ(QDir(q(run.program)).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Data", "DataBAK"}));
    }
}

TEST(DataBackupTest, ACopyFailingHalfWayPutsTheDataBack) {
    ProgramFolder run;
    fillFolder(*run.db, 2, 1);
    const Files current = dataFiles(run.data);
    const std::string archive = restorableArchive(run.root);

    // Something in the way of the second file: the copy of it fails.
    const RestoreResult result = restoreBackup(*run.db, q(run.program), q(archive), nullptr, [&](const QString& step) {
        // The callback runs just before the step it names. At this step the old data has already
        // been moved out and the new data folder exists, so a folder made there under the name
        // B.dbf blocks the file.
        if (step == "copy B.dbf") QDir().mkpath(q(run.data + "/B.dbf"));
    });

    EXPECT_EQ(result.outcome, RestoreResult::Outcome::NotReplaced);
    EXPECT_TRUE(result.problem.contains("B.dbf")) << result.problem.toStdString();
    EXPECT_EQ(dataFiles(run.data), current);
    // DataBAK held the old data only for the length of the restore. Once moved back as Data,
    // nothing remains under that name.
    EXPECT_FALSE(QFile::exists(q(run.previous())));
}

TEST(DataBackupTest, RestoreIsRefusedWhileAnotherProgramHasTheFolderOpen) {
    ProgramFolder run;
    fillFolder(*run.db, 2, 1);
    const Files current = dataFiles(run.data);
    const std::string archive = restorableArchive(run.root);
    // Opened after the folder is filled and kept open through the call. The restore allows its own
    // connection, passed as the first argument, but no second one.
    Database other(run.data);  // another program on the same folder

    const RestoreResult result = restoreBackup(*run.db, q(run.program), q(archive));

    EXPECT_EQ(result.outcome, RestoreResult::Outcome::FolderInUse);
    EXPECT_EQ(dataFiles(run.data), current);
    // No DataBAK means that the refusal came before anything was moved.
    EXPECT_FALSE(QFile::exists(q(run.previous())));
    EXPECT_EQ(other.query("SELECT COUNT(*) FROM A").rows[0][0].toText(), "2") << "the other program works on";
}

// A restore killed between two of its steps, then the next start: the data folder it opens is
// whole - the one of before, put back, or the restored one once the restore was done -, DataBAK
// holds the old data whenever the data folder does not, and the scratch folder is gone.
TEST(DataBackupTest, ARestoreKilledAtAnyStepIsUndoneAtTheNextStart) {
    using Put = InterruptedRestore::Outcome;
    // The steps are listed in the order the restore reaches them. Until finish is over, the next
    // start puts the old data back; at done the restore is complete and there is nothing to undo.
    const struct {
        const char* step;
        bool restored;  // whether the data folder holds the archive afterwards
        Put found;      // what the next start finds
    } cases[] = {
        {"move", false, Put::PutBack},           {"copy A.dbf", false, Put::PutBack},
        {"copy Cereri.dbf", false, Put::PutBack}, {"copy Zarnic.set", false, Put::PutBack},
        {"finish", false, Put::PutBack},          {"done", true, Put::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        ProgramFolder run;
        fillFolder(*run.db, 2, 1);
        // The worker opens the same folder, and a connection still open here would make its
        // restore end with FolderInUse before the step is reached.
        run.db.reset();
        QDir().mkpath(q(run.previous()));
        writeFile(run.previous() + "/older.txt", "an earlier restore's data");
        const Files old = dataFiles(run.data);
        const std::string archive = restorableArchive(run.root);
        // Unpacked under the test root and not in the program folder, whose listing is checked
        // below.
        const Files fromArchive = folderContents(unpacked(run.root, archive, "expected"));

        QProcess restore;
        restore.start(ZARNIC_RESTORE_WORKER, {q(run.program), q(archive), c.step});
        ASSERT_TRUE(restore.waitForFinished(30000));
        // A normal exit means that the restore failed or ended without reaching the step, and the
        // case would then test nothing. The worker's error text says which.
        ASSERT_EQ(restore.exitStatus(), QProcess::CrashExit) << restore.readAllStandardError().toStdString();
        // Checked before the next start repairs anything: at the moment of the kill, a complete
        // copy must exist in at least one of the two folders.
        const bool wholeData = dataFiles(run.data) == old || dataFiles(run.data) == fromArchive;
        const bool wholeBackup = QFile::exists(q(run.previous())) && dataFiles(run.previous()) == old;
        EXPECT_TRUE(wholeData || wholeBackup) << "DataBAK is never deleted while Data is not whole";

        const InterruptedRestore found = finishInterruptedRestore(q(run.program));

        EXPECT_EQ(found.outcome, c.found) << found.problem.toStdString();
        // The name of the archive is expected back only when a restore was undone; after a
        // completed one there is none to report.
        if (c.found == Put::PutBack) {
            EXPECT_EQ(found.archive, q(archive));
        }
        EXPECT_EQ(dataFiles(run.data), c.restored ? fromArchive : old);
        EXPECT_TRUE(QDir(q(run.program)).entryList(QDir::Files).isEmpty()) << "the marker is gone";
        QStringList folders = QDir(q(run.program)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Whether DataBAK exists at this point depends on the step, as it may have been moved back
        // to Data, so it is taken out before the comparison.
        folders.removeAll("DataBAK");
        EXPECT_EQ(folders, QStringList{"Data"}) << "the scratch folder is gone";
        // A second call finds nothing, so a start that follows a repaired one does not undo
        // anything again.
        EXPECT_EQ(finishInterruptedRestore(q(run.program)).outcome, Put::None) << "found once";

        // The restore made again keeps the data it replaces.
        run.db = std::make_unique<Database>(run.data);
        // This is the old data after an undone restore and the archive's data after a completed
        // one. In both cases the new restore has to move exactly this to DataBAK.
        const Files current = dataFiles(run.data);
        ASSERT_EQ(restoreBackup(*run.db, q(run.program), q(archive)).outcome, RestoreResult::Outcome::Restored);
        EXPECT_EQ(dataFiles(run.previous()), current);
    }
}

// The start cannot put DataBAK back (something in the way of the data folder): the marker and
// DataBAK stay for the next start, and the run must not use the data folder.
TEST(DataBackupTest, DataThatCannotBePutBackIsLeftForTheNextStart) {
    TestFolder root;
    const std::string program = root.path();
    QDir().mkpath(q(program + "/DataBAK"));
    writeFile(program + "/DataBAK/Cereri.dbf", "the old data");
    // A plain file under the name of the data folder keeps DataBAK from being moved back there.
    writeFile(program + "/Data", "in the way");
    // The marker is written by hand as an interrupted restore leaves it: the step on the first
    // line, the archive on the second, which is the name expected back below, and the data folder
    // on the third.
    writeFile(program + "/" + kRestoreMarkerName, "move\n/x/copie.zrn\n" + program + "/Data\nTMP0\n");

    const InterruptedRestore found = finishInterruptedRestore(q(program));

    EXPECT_EQ(found.outcome, InterruptedRestore::Outcome::NotPutBack);
    EXPECT_EQ(found.archive, "/x/copie.zrn");
    EXPECT_FALSE(found.problem.isEmpty());
    // Marker and DataBAK have to stay together: without the marker the next start would not know
    // that DataBAK holds the data to be put back.
    EXPECT_TRUE(QFile::exists(q(program + "/" + kRestoreMarkerName)));
    EXPECT_EQ(readFile(program + "/DataBAK/Cereri.dbf"), "the old data");
}

TEST(DataBackupTest, ChangesToADamagedArchiveGoBesideIt) {
    TestFolder root;
    const QString damaged = q(root.path() + "/salvare.zrn");
    EXPECT_EQ(modifiedArchiveName(damaged), q(root.path() + "/salvare (modificat).zrn"));
    // With the first name taken, the next call has to move on to a numbered one, so the changes of
    // an earlier run are not overwritten.
    writeFile(root.path() + "/salvare (modificat).zrn", "an earlier run's changes");
    EXPECT_EQ(modifiedArchiveName(damaged), q(root.path() + "/salvare (modificat 2).zrn"));
    // The addition goes before the extension, which keeps its letter case.
    EXPECT_EQ(modifiedArchiveName(q(root.path() + "/COPIE.ZRN")), q(root.path() + "/COPIE (modificat).ZRN"));
}
