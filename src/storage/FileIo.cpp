#include "FileIo.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Value.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zarnic::storage {

namespace fs = std::filesystem;

namespace {

std::string errorText() { return std::strerror(errno); }

#ifndef _WIN32
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

void writeAll(int fd, const char* data, std::size_t size, std::uint64_t offset, const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw StorageError(path + ": write failed: " + errorText());
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

void flush(int fd, const std::string& path) {
    if (::fdatasync(fd) != 0) throw StorageError(path + ": flush to disk failed: " + errorText());
}
#endif

}  // namespace

namespace fileio {

std::string readRegion(const std::string& path, std::uint64_t offset, std::size_t size) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (!in || static_cast<std::size_t>(in.gcount()) != size) throw StorageError(path + ": cannot read the file");
    return bytes;
}

std::string readWhole(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) throw StorageError(path + ": cannot open the file");
    return readRegion(path, 0, static_cast<std::size_t>(size));
}

#ifdef _WIN32
void writeRegions(const std::string& path, const std::vector<FileRegion>& regions, std::int64_t truncateTo, bool create) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw StorageError(path + ": cannot open for writing");
    bool ok = true;
    for (const FileRegion& r : regions) {
        OVERLAPPED ov{};
        ov.Offset = static_cast<DWORD>(r.offset & 0xFFFFFFFF);
        ov.OffsetHigh = static_cast<DWORD>(r.offset >> 32);
        DWORD written = 0;
        ok = ok && WriteFile(h, r.bytes.data(), static_cast<DWORD>(r.bytes.size()), &written, &ov) &&
             written == r.bytes.size();
    }
    if (ok && truncateTo >= 0) {
        LARGE_INTEGER size;
        size.QuadPart = truncateTo;
        ok = SetFilePointerEx(h, size, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    }
    ok = ok && FlushFileBuffers(h);
    CloseHandle(h);
    if (!ok) throw StorageError(path + ": write failed");
}

void syncFolder(const std::string&) {}  // NTFS orders directory updates itself
#else
void writeRegions(const std::string& path, const std::vector<FileRegion>& regions, std::int64_t truncateTo, bool create) {
    Fd f{::open(path.c_str(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0666)};
    if (f.fd < 0) throw StorageError(path + ": cannot open for writing: " + errorText());
    for (const FileRegion& r : regions) writeAll(f.fd, r.bytes.data(), r.bytes.size(), r.offset, path);
    if (truncateTo >= 0 && ::ftruncate(f.fd, static_cast<off_t>(truncateTo)) != 0)
        throw StorageError(path + ": cannot set the file size: " + errorText());
    flush(f.fd, path);
}

void syncFolder(const std::string& folder) {
    Fd f{::open(folder.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd >= 0) ::fsync(f.fd);
}
#endif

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

}  // namespace fileio


}  // namespace zarnic::storage
