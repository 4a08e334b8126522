#include "FileIo.h"

#include <filesystem>
#include <fstream>

#include "Value.h"

namespace zarnic::storage::fileio {

namespace fs = std::filesystem;

namespace {

std::string readInto(std::string bytes, const std::string& path, std::uint64_t offset, std::size_t size) {
    std::ifstream in(path, std::ios::binary);
    bytes.resize(size);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (!in || static_cast<std::size_t>(in.gcount()) != size) throw StorageError(path + ": cannot read the file");
    return bytes;
}

std::size_t sizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) throw StorageError(path + ": cannot open the file");
    return static_cast<std::size_t>(size);
}

}  // namespace

std::string readRegion(const std::string& path, std::uint64_t offset, std::size_t size) {
    return readInto({}, path, offset, size);
}

std::string readWhole(const std::string& path) { return readRegion(path, 0, sizeOf(path)); }

std::string readWholeWithRoom(const std::string& path, std::size_t (*spareFor)(std::size_t size)) {
    const std::size_t size = sizeOf(path);
    std::string bytes;
    bytes.reserve(size + spareFor(size));
    preferLargePages(bytes.data(), bytes.capacity());
    return readInto(std::move(bytes), path, 0, size);
}

void writeWhole(const std::string& path, const std::string& bytes) {
    std::error_code ignored;
    fs::remove(path, ignored);
    writeRegions(path, {FileRegion{0, bytes}}, static_cast<std::int64_t>(bytes.size()), true);
}

void replaceFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) throw StorageError(to + ": cannot replace the file: " + ec.message());
    syncFolder(fs::path(to).parent_path().string());
}

}  // namespace zarnic::storage::fileio
