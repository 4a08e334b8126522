/*
 * Builds the engine's errors, keeping both texts apart as well as joined, so that a detail can be
 * added later by constructing a new error from the parts. programFault supplies a fixed clerk
 * sentence and takes just the detail; fileInFolder words a path for such sentences.
 */
#include "StorageError.h"

#include "FileIo.h"

namespace zarnic::storage {

namespace {

std::string joined(const std::string& clerkText, const std::string& detail) {
    return detail.empty() ? clerkText : clerkText + "\n" + detail;
}

}  // namespace

StorageError::StorageError(const std::string& clerkText, const std::string& detail)
    : std::runtime_error(joined(clerkText, detail)), clerkText_(clerkText), detail_(detail) {}

// Leaves this error unchanged, so callers must throw the returned one; earlier detail stays above
// the new line.
StorageError StorageError::withDetail(const std::string& more) const {
    return StorageError(clerkText_, detail_.empty() ? more : detail_ + "\n" + more);
}

std::string fileInFolder(const std::string& path) {
    const std::filesystem::path p = fsPath(path);
    const std::string name = utf8Path(p.filename());
    return p.has_parent_path() ? name + " din dosarul " + utf8Path(p.parent_path()) : name;
}

StorageError programFault(const std::string& detail) {
    return StorageError("Programul a dat bazei de date o comanda pe care aceasta nu o poate executa; datele nu au fost "
                        "schimbate. Anuntati furnizorul programului si transmiteti-i detaliile de mai jos.",
                        detail);
}

}  // namespace zarnic::storage
