// zarnic-cli: the storage engine for administrators and scripts.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#endif

#include "cli/DocumentCommand.h"
#include "cli/ReleaseCommands.h"
#include "core/backup/BackupArchive.h"
#include "core/backup/DataBackup.h"
#include "core/services/PasswordHash.h"
#include "core/services/Schema.h"
#include "core/services/Settings.h"
#include "platform/CommandLine.h"
#include "platform/MachineInfo.h"
#include "storage/Database.h"
#include "storage/DbfTable.h"
#include "storage/FileIo.h"
#include "storage/FolderFiles.h"
#include "storage/IndexStore.h"
#include "storage/SqlStatements.h"

namespace fs = std::filesystem;
using zarnic::storage::Database;
using zarnic::storage::DbfTable;
using zarnic::storage::StorageError;
using zarnic::storage::TableFile;
using zarnic::storage::Value;

namespace {

int usage() {
    std::cerr << "usage:\n"
                 "  zarnic-cli init DIR                 create the missing tables of a data folder\n"
                 "  zarnic-cli sql DIR STATEMENT [VALUE...]  run one statement, VALUEs bound to its ?\n"
                 "  zarnic-cli run DIR FILE             run the statements of FILE as one operation\n"
                 "  zarnic-cli pack DIR                 pack every table of the table list\n"
                 "  zarnic-cli check DIR                validate every .dbf table of the folder\n"
                 "  zarnic-cli archive DIR FILE         write a backup archive of the folder's non-empty files\n"
                 "  zarnic-cli extract FILE DIR         unpack a backup archive into DIR\n"
                 "  zarnic-cli password DIR             set a new administrator password, typed twice\n"
                 "  zarnic-cli document DIR KIND ID OUT write a record's document into OUT as the records window\n"
                 "                                      prints it: KIND decision, decision-recovery, report or list\n"
                 "                                      with the decision's IDDISP, request with the IDCERERE\n"
                 "  zarnic-cli release-key KEYFILE      make an update key pair: the secret key into KEYFILE,\n"
                 "                                      the public key printed for the build\n"
                 "  zarnic-cli release KEYFILE FILE ADDRESS VERSION\n"
                 "                                      print the update-list lines offering FILE, signed\n";
    return 2;
}

void printRows(Database& db, const std::string& sql, const std::vector<Value>& params) {
    db.forEachRow(
        sql, params,
        [](const std::vector<std::string>& columns) {
            // The tab goes before each name except the first, so no line ends in a separator.
            for (std::size_t i = 0; i < columns.size(); ++i) std::cout << (i ? "\t" : "") << columns[i];
            if (!columns.empty()) std::cout << '\n';
        },
        [](const std::vector<Value>& row) {
            for (std::size_t i = 0; i < row.size(); ++i) std::cout << (i ? "\t" : "") << row[i].toText();
            std::cout << '\n';
        });
}

// Text from files and the system (field names, file names, messages) on one clean line.
std::string oneLine(std::string text) {
    for (char& c : text) {
        // Bytes of UTF-8 letters are negative where char is signed and would pass the < 0x20 test
        // below: 0xC4 would be -60 and become '?'. The cast keeps them as 196, untouched.
        const auto byte = static_cast<unsigned char>(c);
        // Tabs go too, because check separates its columns with them.
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        else if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return text;
}

// The statements of sql and run find the indexes of large tables ready where the program keeps
// them for this computer, and leave there those they built.
Database::Options keepingIndexes() {
    Database::Options options;
    options.indexFolder = zarnic::storage::keptIndexesFolder(zarnic::platform::machineFolder().toStdString());
    return options;
}

// A command that reads a data folder never makes one where a path was mistyped.
void requireDataFolder(const std::string& folder) {
    if (!fs::is_directory(zarnic::storage::fsPath(folder)))
        throw StorageError(folder + ": dosarul de date nu exista; verificati calea");
}

// One line a table: name, live rows, deleted rows, "ok" or what is wrong. A folder that
// cannot be opened (a journal that cannot be rolled back) gets a line of its own first,
// and its tables are still checked as they are on disk.
int check(const std::string& folder) {
    requireDataFolder(folder);
    bool damaged = false;
    try {
        Database db(folder);  // rolls back what a crashed writer left
    } catch (const StorageError& e) {
        damaged = true;
        std::cout << "(folder)\t-\t-\t" << oneLine(e.what()) << '\n';
    }
    for (const TableFile& file : zarnic::storage::tableFilesOf(folder)) {
        std::cout << oneLine(file.name) << '\t';
        try {
            if (!file.problem.empty()) throw StorageError(file.problem);
            const DbfTable table = DbfTable::load(file.path);
            std::size_t deleted = 0;
            for (std::size_t r = 0; r < table.rowCount(); ++r) deleted += table.isDeleted(r) ? 1 : 0;
            const std::vector<std::string> problems = table.problems();
            std::cout << table.rowCount() - deleted << " rows\t" << deleted << " deleted\t";
            if (problems.empty()) {
                std::cout << "ok\n";
            } else {
                damaged = true;
                for (std::size_t i = 0; i < problems.size(); ++i) std::cout << (i ? "; " : "") << oneLine(problems[i]);
                std::cout << '\n';
            }
        } catch (const StorageError& e) {
            damaged = true;
            std::cout << "-\t-\t" << oneLine(e.what()) << '\n';
        }
    }
    return damaged ? 1 : 0;
}

// Packs every table of the table list that is there; one that is damaged or cannot be
// packed does not stop the others, and fails the command.
void pack(const std::string& folder) {
    Database db(folder);
    // The keys are looked up in lower case, hence lowerAscii below. A listed table that is neither
    // usable nor in this map is skipped without a failure.
    const std::map<std::string, std::string> unusable = db.unusableTables();
    std::vector<Database::PackRequest> requests;
    std::string failures;
    const auto fail = [&](const std::string& failure) { failures += (failures.empty() ? "" : "; ") + failure; };
    for (const std::string& name : zarnic::schema::tableList()) {
        if (db.hasTable(name)) requests.push_back({name, {}});
        else if (const auto it = unusable.find(zarnic::storage::lowerAscii(name)); it != unusable.end()) fail(it->second);
    }
    // One call takes all the requests and reports per table; an empty failure text means the table
    // was packed.
    for (const Database::PackOutcome& outcome : db.packTables(requests))
        if (!outcome.failure.empty()) fail(outcome.failure);
    // Thrown only after packTables has returned, so the tables that could be packed already are.
    if (!failures.empty()) throw StorageError("not packed: " + failures);
}

// The program's own backup: the files copied under the folder's exclusive lock, so that the
// archive holds one committed state even while other programs work on the folder. The
// working copy goes to a scratch folder of the system's rather than to the per-machine
// folder: the command leaves nothing of the machine's own behind.
// Failures are thrown so that they leave through the one error line of main.
void archiveFolder(const std::string& folder, const QString& archive) {
    requireDataFolder(folder);
    Database db(folder);
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        throw std::runtime_error(QDir::toNativeSeparators(scratch.path()).toStdString() + ": " +
                                 scratch.errorString().toStdString() +
                                 " (nu pot face copia de lucru a datelor; eliberati spatiu in dosarul temporar)");
    const zarnic::BackupResult result = zarnic::writeBackup(db, scratch.path(), archive);
    if (result.outcome != zarnic::BackupResult::Outcome::Written) throw std::runtime_error(result.problem.toStdString());
}

void extractArchive(const QString& archive, const QString& folder) {
    if (!QDir().mkpath(folder)) throw std::runtime_error(folder.toStdString() + ": cannot create the folder");
    QStringList problems;
    // Here a result that tests true means failure, the opposite of CompressFiles above.
    if (zarnic::DecompressFiles(archive, folder, nullptr, QStringLiteral("Desfac baza de date..."), &problems))
        throw std::runtime_error(archive.toStdString() + ": " + problems.join("; ").toStdString());
}

// The administrator password of a data folder, set anew where the administration dialog
// cannot be reached (a password an earlier program stored in a form of its own). It is typed
// twice, hidden on a terminal, or given as two lines of standard input, and stored as the
// dialog stores it.
void setPassword(const std::string& folder) {
    requireDataFolder(folder);
    const zarnic::Settings settings(QString::fromStdString(folder), QString());
    if (!QFileInfo::exists(settings.sharedFilePath()))
        throw std::runtime_error(QDir::toNativeSeparators(settings.sharedFilePath()).toStdString() +
                                 ": lipseste; dosarul nu este un dosar de date al programului. Parola nu a fost "
                                 "schimbata.");
    const std::optional<QString> typed = zarnic::platform::readSecretLine("Parola noua: ");
    const std::optional<QString> again = typed ? zarnic::platform::readSecretLine("Inca odata: ") : std::nullopt;
    if (!again)
        throw std::runtime_error("Parola nu a fost schimbata: intrarea s-a terminat inainte ca parola noua sa fie "
                                 "scrisa de doua ori.");
    if (*typed != *again)
        throw std::runtime_error("Nu ati scris parola noua la fel de doua ori! Parola nu a fost schimbata.");
    if (typed->isEmpty()) throw std::runtime_error("Parola noua nu poate fi goala! Parola nu a fost schimbata.");
    settings.WriteSetting("INIT", "WIN", zarnic::CodeazaStr(*typed));
    std::cout << "Parola a fost schimbata cu succes!\n";
}

// Runs the command the arguments name; its exit status.
int runCommand(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    const std::string folder = argv[2];
    try {
        if (command == "init" && argc == 3) {
            fs::create_directories(zarnic::storage::fsPath(folder));
            Database db(folder);
            zarnic::schema::CreateTables(db);
            return 0;
        }
        if (command == "sql" && argc >= 4) {
            Database db(folder, keepingIndexes());
            std::vector<Value> params;
            for (int i = 4; i < argc; ++i) params.push_back(Value::of(std::string(argv[i])));
            printRows(db, argv[3], params);
            return 0;
        }
        if (command == "run" && argc == 4) {
            std::ifstream in(zarnic::storage::fsPath(argv[3]), std::ios::binary);
            if (!in) throw StorageError(std::string(argv[3]) + ": cannot read the statement file");
            std::stringstream script;
            script << in.rdbuf();
            Database db(folder, keepingIndexes());
            // Rows of queries are printed only once the whole operation has committed.
            std::ostringstream output;
            std::streambuf* console = std::cout.rdbuf(output.rdbuf());
            try {
                db.atomically([&] {
                    for (const std::string& statement : zarnic::storage::splitStatements(script.str()))
                        printRows(db, statement, {});
                });
            } catch (...) {
                std::cout.rdbuf(console);
                throw;
            }
            std::cout.rdbuf(console);
            std::cout << output.str();
            return 0;
        }
        if (command == "pack" && argc == 3) {
            pack(folder);
            return 0;
        }
        if (command == "check" && argc == 3) return check(folder);
        if (command == "archive" && argc == 4) {
            archiveFolder(folder, QString::fromStdString(argv[3]));
            return 0;
        }
        if (command == "extract" && argc == 4) {
            extractArchive(QString::fromStdString(argv[2]), QString::fromStdString(argv[3]));
            return 0;
        }
        if (command == "document" && argc == 6) {
            requireDataFolder(folder);
            zarnic::cli::writeDocument(QString::fromStdString(folder), QString::fromStdString(argv[3]),
                                       QString::fromStdString(argv[4]), QString::fromStdString(argv[5]));
            return 0;
        }
        if (command == "password" && argc == 3) {
            setPassword(folder);
            return 0;
        }
        if (command == "release-key" && argc == 3) {
            std::cout << "ZARNIC_UPDATE_PUBLIC_KEY=" << zarnic::cli::makeReleaseKey(QString::fromStdString(argv[2])).toStdString()
                      << '\n';
            return 0;
        }
        if (command == "release" && argc == 6) {
            const QStringList lines = zarnic::cli::releaseListLines(
                QString::fromStdString(argv[2]), QString::fromStdString(argv[3]), QString::fromStdString(argv[4]),
                QString::fromStdString(argv[5]));
            for (const QString& line : lines) std::cout << line.toStdString() << '\n';
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "zarnic-cli: " << oneLine(e.what()) << '\n';
        return 1;
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The same bytes on every system: lines end in \n alone, as the scripts reading them expect.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The arguments in UTF-8, as everywhere in the program: the narrow ones Windows hands
    // over are in the ANSI code page, which has no ș or ț.
    std::vector<std::string> utf8Arguments;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        for (int i = 0; i < argc; ++i) utf8Arguments.push_back(QString::fromWCharArray(wide[i]).toStdString());
        LocalFree(wide);
    }
    std::vector<char*> utf8Pointers;
    for (std::string& argument : utf8Arguments) utf8Pointers.push_back(argument.data());
    utf8Pointers.push_back(nullptr);
    argv = utf8Pointers.data();
#endif
    zarnic::platform::failWritesPastTheSizeLimit();
    const int status = runCommand(argc, argv);
    // Rows and confirmations that did not reach their file fail the command as any write does.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "zarnic-cli: iesirea nu a putut fi scrisa intreaga (disc plin sau fisier prea mare); "
                     "rezultatul nu este complet\n";
        return 1;
    }
    return status;
}
