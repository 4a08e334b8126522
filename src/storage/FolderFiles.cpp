/*
 * Tells the table files of a data folder from the engine's own working files. The name tests
 * lower-case both sides or compare against lower-case text, so letter case does not matter. The
 * scan first collects the entries and marks those whose status cannot be read, then groups them by
 * lower-cased name and marks every member of a group of two or more. A fault found in an entry is
 * stored in that entry, so the rest of the list still comes back.
 */
#include "FolderFiles.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "FileIo.h"

namespace zarnic::storage {

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    // The size test must come first: for a text shorter than the tail the subtraction would wrap
    // and compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string lowerAscii(std::string text) {
    // Bytes of UTF-8 text can be negative as plain char, which tolower does not accept, hence the
    // inner cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isLockFileName(const std::string& fileName) { return lowerAscii(fileName) == lowerAscii(kLockFileName); }

bool isJournalFileName(const std::string& fileName) { return lowerAscii(fileName) == lowerAscii(kJournalFileName); }

bool isPackScratchName(const std::string& fileName) {
    // Only the file name is lower-cased here, so kPackScratchSuffix must itself stay lower case.
    return endsWith(lowerAscii(fileName), std::string(".dbf") + kPackScratchSuffix);
}

bool isWorkingFileName(const std::string& fileName) {
    return isLockFileName(fileName) || isJournalFileName(fileName) || isPackScratchName(fileName);
}

std::vector<TableFile> tableFilesOf(const std::string& folder) {
    std::vector<TableFile> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(fsPath(folder))) {
        const fs::path& path = entry.path();
        // Only the last extension counts, so a scratch copy "a.dbf.zpk" is passed over.
        if (lowerAscii(utf8Path(path.extension())) != ".dbf") continue;
        TableFile file{utf8Path(path.stem()), utf8Path(path), {}, {}};
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);  // follows links, and says why it cannot
        if (ec) {
            file.problem = file.path + ": cannot open the table file: " + ec.message();
            file.clerkProblem = "Fisierul tabelei " + fileInFolder(file.path) +
                                " nu poate fi deschis (poate este o legatura catre un fisier care nu mai exista). "
                                "Verificati dosarul de date sau mutati fisierul din dosar.";
        } else if (!fs::is_regular_file(status)) {
            continue;
        }
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const TableFile& a, const TableFile& b) { return a.path < b.path; });
    std::map<std::string, std::vector<TableFile*>> byName;
    // The pointers stay valid only because files is neither sorted nor grown after this point.
    for (TableFile& file : files) byName[lowerAscii(file.name)].push_back(&file);
    for (auto& [name, same] : byName) {
        if (same.size() < 2) continue;
        std::string names;
        std::string clerkNames;
        for (const TableFile* file : same) {
            const std::string fileName = utf8Path(fsPath(file->path).filename());
            names += (names.empty() ? "" : " and ") + fileName;
            clerkNames += (clerkNames.empty() ? "" : " si ") + fileName;
        }
        for (TableFile* file : same) {
            file->problem = folder + ": " + names +
                            " differ only by letter case: one table, two files; move all but one out of the folder";
            file->clerkProblem = "In dosarul de date " + folder + ", fisierele " + clerkNames +
                                 " difera doar prin litere mari si mici: sunt doua fisiere pentru o singura tabela. "
                                 "Mutati din dosar toate aceste fisiere in afara de unul.";
        }
    }
    return files;
}

}  // namespace zarnic::storage
