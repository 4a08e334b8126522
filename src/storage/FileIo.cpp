/*
 * Holds the half of the file layer that POSIX and Windows share: path conversion, the error texts,
 * reads of whole files and regions, and the bookkeeping of which stretches of a FileView are in
 * memory. Reads by path go through a SequentialReader opened for that one call, and a system
 * failure or a short count becomes a StorageError. FileView's methods here only decide what to
 * bring in or let go, and the platform's fill() and release() do the work. The present_ flags are
 * the state they share, so a flag may be true only while its stretch holds the file's bytes.
 */
#include "FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace zarnic::storage {

namespace fs = std::filesystem;

fs::path fsPath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8Path(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace zarnic::storage

namespace zarnic::storage::fileio {

namespace {

#ifdef _WIN32
std::string systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                   0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The path class serves here only to turn UTF-16 text into UTF-8. The system's text may end in
    // a full stop and line break, trimmed below so that the message can sit inside a longer line.
    std::string message = text ? utf8Path(std::filesystem::path(text)) : "error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) message.pop_back();
    return message;
}
#endif

std::size_t sizeOf(const std::string& path);

// Up to size bytes from offset into bytes (whose capacity is kept); fewer only where the
// file ends.
std::string readInto(std::string bytes, const std::string& path, std::uint64_t offset, std::size_t size) {
    SequentialReader in(path);
    if (offset > 0) in.seek(offset);
    // The full size is allocated before reading, then cut to what came: asking for 100 bytes where
    // 30 are left returns 30, and an offset at the end returns an empty string.
    bytes.resize(size);
    bytes.resize(in.read(bytes.data(), size));
    return bytes;
}

// Turns a short read into an exception, so callers of readRegion never have to check the length.
std::string exactly(std::string bytes, const std::string& path, std::size_t size) {
    if (bytes.size() != size) throw changedWhileRead(path);
    return bytes;
}

std::size_t sizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(fsPath(path), ec);
    if (ec) throw readFailure(path, path + ": cannot open the file: " + ec.message());
    return static_cast<std::size_t>(size);
}

}  // namespace

StorageError readFailure(const std::string& path, const std::string& detail) {
    return StorageError("Fisierul " + fileInFolder(path) +
                            " nu poate fi citit. Verificati ca dosarul este accesibil (pentru un dosar de pe server: ca "
                            "reteaua functioneaza), apoi incercati din nou.",
                        detail);
}

StorageError writeFailure(const std::string& path, const std::string& detail) {
    return StorageError("Fisierul " + fileInFolder(path) +
                            " nu poate fi scris. Verificati ca fisierul nu este doar pentru citire, ca aveti drept de "
                            "scriere in dosar si ca discul nu este plin, apoi incercati din nou.",
                        detail);
}

// Takes no detail from the caller, because a file that ends early gives no system error to quote.
StorageError changedWhileRead(const std::string& path) {
    return StorageError("Fisierul " + fileInFolder(path) +
                            " a fost schimbat de alt program chiar in timp ce era citit. Incercati din nou.",
                        path + ": read error: the file ended early (it was changed meanwhile)");
}

StorageError notAFolderFile(const std::string& path, const std::string& detail) {
    return StorageError("In locul fisierului " + fileInFolder(path) +
                            " se afla o legatura sau alt obiect care nu este un fisier al dosarului, iar programul nu "
                            "scrie in el. Mutati-l din dosar, apoi incercati din nou.",
                        detail);
}

std::string readPrefix(const std::string& path, std::size_t size) { return readInto({}, path, 0, size); }

std::string readRegion(const std::string& path, std::uint64_t offset, std::size_t size) {
    return exactly(readInto({}, path, offset, size), path, size);
}

// The size is measured before the file is opened for reading. If the file shrinks in between, this
// throws; if it grows, the added bytes are left out.
std::string readWhole(const std::string& path) { return readRegion(path, 0, sizeOf(path)); }

// Needs data_ set and size_ above zero, since size_ - 1 would wrap on an empty file; the
// constructors return before this for one. stretched_ must be set first, or bringIn would return
// without doing anything.
void FileView::startStretches() {
    stretched_ = true;
    // Rounded up so that a partial last stretch gets a flag: 600 KiB makes 3 stretches of 256 KiB.
    // The flags start out false.
    present_ = std::make_unique<std::atomic<bool>[]>((size_ + kStretch - 1) / kStretch);
    // The header and the end, which every reader of a table looks at.
    bringIn(0, 1);
    bringIn(size_ - 1, 1);
}

void FileView::bringIn(std::size_t offset, std::size_t size) const {
    if (!stretched_ || size == 0 || offset >= size_) return;
    // The range is cut at the end of the file. In a 600 KiB file, offset 300 KiB with size 1000
    // KiB covers stretches 1 to 2, and if both are out, one fill takes 344 KiB from 256 KiB on.
    const std::size_t last = (std::min(size_, offset + size) - 1) / kStretch;
    std::size_t s = offset / kStretch;
    while (s <= last) {
        if (present_[s].load(std::memory_order_acquire)) {
            ++s;
            continue;
        }
        std::size_t end = s + 1;  // the stretches still out from s on, brought in at once
        while (end <= last && !present_[end].load(std::memory_order_acquire)) ++end;
        fill(s * kStretch, std::min(size_, end * kStretch) - s * kStretch);
        // Marked only after fill returns: if it throws, the run stays out and a later call tries
        // again. The release store pairs with the acquire loads, so a thread that sees true also
        // sees the bytes.
        for (; s < end; ++s) present_[s].store(true, std::memory_order_release);
    }
}

void FileView::passOver(std::size_t offset, std::size_t size, const std::function<void()>& read) const {
    if (!stretched_ || size == 0 || offset >= size_) return read();
    const std::size_t first = offset / kStretch;
    const std::size_t last = (std::min(size_, offset + size) - 1) / kStretch;
    std::vector<bool> wasOut(last + 1 - first);
    // Noted before bringIn, after which every stretch of the range would look present. Stretches
    // that were already in, such as the first and last of the file, are thus kept.
    for (std::size_t s = first; s <= last; ++s) wasOut[s - first] = !present_[s].load(std::memory_order_acquire);
    const auto letGo = [&] {
        for (std::size_t s = first; s <= last; ++s) {
            if (!wasOut[s - first]) continue;
            // The flag goes down before the pages do, so that it never claims a stretch whose
            // bytes may be gone.
            present_[s].store(false, std::memory_order_release);  // brought in again when next asked for
            release(s * kStretch, std::min(size_, (s + 1) * kStretch) - s * kStretch);
        }
    };
    try {
        bringIn(offset, size);
        read();
    } catch (...) {
        letGo();
        throw;
    }
    letGo();
}

void writeWhole(const std::string& path, const std::string& bytes) {
    std::error_code ignored;
    // Removing a link removes the link itself, not its target. A failure is ignored because
    // writeRegions then opens whatever is still there and cuts it to the new length: 40 bytes over
    // an old 100 leave 40.
    fs::remove(fsPath(path), ignored);
    writeRegions(path, {FileRegion{0, bytes}}, static_cast<std::int64_t>(bytes.size()), true);
}

SequentialReader::SequentialReader(const std::string& path) : path_(path), size_(sizeOf(path)) {
    errno = 0;
#ifdef _WIN32
    // Shared for deleting too: a reader here must never make another program's replacement
    // of the file (a rename over it) fail.
    const HANDLE handle = CreateFileW(fsPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw readFailure(path, path + ": cannot open the file: " + systemMessage(GetLastError()));
    // Ownership moves up in steps: the descriptor takes over the handle, then the stream takes
    // over the descriptor. Each failure below therefore closes only the outermost owner so far,
    // and closing two would close the same handle twice.
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) CloseHandle(handle);
    file_ = descriptor < 0 ? nullptr : _fdopen(descriptor, "rb");
    if (!file_ && descriptor >= 0) _close(descriptor);
#else
    file_ = std::fopen(path.c_str(), "rb");
#endif
    if (!file_) throw readFailure(path, path + ": cannot open the file: " + std::strerror(errno));
}

// file_ is never null here, because a constructor that throws leaves no object to destroy.
SequentialReader::~SequentialReader() { std::fclose(file_); }

void SequentialReader::seek(std::uint64_t offset) {
    // 64-bit offsets: a long is 32 bits on Windows, and archives and tables pass 2 GiB.
#ifdef _WIN32
    if (_fseeki64(file_, static_cast<__int64>(offset), SEEK_SET) != 0)
#else
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
#endif
        throw readFailure(path_, path_ + ": read error: " + std::strerror(errno));
}

std::size_t SequentialReader::read(char* into, std::size_t size) {
    errno = 0;
    const std::size_t got = std::fread(into, 1, size, file_);
    // A short count alone means the end of the file; only ferror tells a real failure. errno was
    // cleared beforehand, so a stale code is not reported, and EIO stands in when none was set.
    if (std::ferror(file_)) throw readFailure(path_, path_ + ": read error: " + std::strerror(errno ? errno : EIO));
    return got;
}

void SequentialWriter::copyThroughMemory(SequentialReader& from, std::uint64_t offset, std::uint64_t size) {
    // At most 1 MiB is held at a time: 2.5 MiB goes through as 1, 1 and 0.5 MiB. A size of zero
    // makes an empty buffer and skips the loop.
    std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1u << 20)), '\0');
    from.seek(offset);
    while (size > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
        if (from.read(buffer.data(), wanted) != wanted) throw changedWhileRead(path_);
        // write() appends at written_ and advances it, so this can also carry on after a system
        // copy that stopped partway.
        write(std::string_view(buffer.data(), wanted));
        size -= wanted;
    }
}

void renameFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    // A file already named by the target is replaced, not treated as an error.
    fs::rename(fsPath(from), fsPath(to), ec);
    if (ec)
        throw StorageError("Fisierul " + fileInFolder(to) +
                               " nu poate fi inlocuit. Verificati ca nu este deschis in alt program si ca aveti drept de "
                               "scriere in dosar, apoi incercati din nou.",
                           to + ": cannot replace the file: " + ec.message());
}


}  // namespace zarnic::storage::fileio
