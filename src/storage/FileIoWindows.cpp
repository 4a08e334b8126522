// The Windows half of the engine's file I/O: overlapped writes, then FlushFileBuffers; new
// files written front to back.
#include <windows.h>

#include <algorithm>

#include "FileIo.h"

namespace zarnic::storage::fileio {

namespace {

// A file of a folder opened for writing as the folder's own: a symbolic link or junction
// (a reparse point) is opened as itself, not followed, and refused, as another account with
// write access to a shared folder could plant one leading to a file of ours.
HANDLE openFolderFile(const std::string& path, DWORD share, DWORD disposition, DWORD flags) {
    const HANDLE h = CreateFileW(fsPath(path).c_str(), GENERIC_WRITE, share, nullptr, disposition,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw writeFailure(path, path + ": cannot open for writing");
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
        CloseHandle(h);
        throw notAFolderFile(path, path + ": is not a plain file of its folder; the engine writes only its folder's own files");
    }
    return h;
}

}  // namespace

void writeRegions(const std::string& path, const std::vector<FileRegion>& regions, std::int64_t truncateTo, bool create,
                  Flush flush) {
    HANDLE h = openFolderFile(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              create ? OPEN_ALWAYS : OPEN_EXISTING, 0);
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
    ok = ok && (flush == Flush::Later || FlushFileBuffers(h));
    CloseHandle(h);
    if (!ok) throw writeFailure(path, path + ": write failed");
}

// NTFS orders directory updates itself: the folder needs no flush of its own.
void flushFiles(const std::vector<std::string>& paths, const std::string&) {
    for (const std::string& path : paths) {
        HANDLE h = CreateFileW(fsPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool ok = h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        if (!ok) throw writeFailure(path, path + ": flush to disk failed");
    }
}

// Windows refuses to shorten a file that any program maps (ERROR_USER_MAPPED_FILE): a table
// mapped here between two statements would make another workstation's commit, or the rollback
// of its journal, fail. Nor is the file kept open, which would make another workstation's pack
// fail to rename its copy over it. A table is read instead, a stretch at a time as it is first
// asked for, into memory set aside for the whole file (the system gives it pages only as they
// are written), each stretch through a reading of its own.
FileView::FileView(const std::string& path) : path_(path) {
    size_ = SequentialReader(path).size();
    if (size_ == 0) return;
    void* memory = VirtualAlloc(nullptr, size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!memory) throw readFailure(path, path + ": no memory to read the file into");
    data_ = static_cast<const char*>(memory);
    try {
        startStretches();
    } catch (...) {
        VirtualFree(memory, 0, MEM_RELEASE);
        throw;
    }
}

FileView::~FileView() {
    if (stretched_) VirtualFree(const_cast<char*>(data_), 0, MEM_RELEASE);
}

void FileView::fill(std::size_t from, std::size_t length) const {
    SequentialReader in(path_);
    in.seek(from);
    if (in.read(const_cast<char*>(data_) + from, length) != length) throw changedWhileRead(path_);
}

void FileView::release(std::size_t from, std::size_t length) const {
    // Whole pages only (a stretch starts on one); their bytes are read again before any is used.
    const std::size_t pages = length / 4096 * 4096;
    if (pages > 0) VirtualAlloc(const_cast<char*>(data_) + from, pages, MEM_RESET, PAGE_READWRITE);
}

SequentialWriter::SequentialWriter(const std::string& path) : path_(path) {
    HANDLE h = openFolderFile(path, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN);
    handle_ = reinterpret_cast<std::intptr_t>(h);
}

SequentialWriter::~SequentialWriter() { close(); }

void SequentialWriter::close() {
    // -1 is also the value of INVALID_HANDLE_VALUE, so it cannot clash with an open handle.
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

void SequentialWriter::write(std::string_view bytes) {
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) throw writeFailure(path_, path_ + ": write failed");
        bytes.remove_prefix(written);
        wrote(written);
    }
}

void SequentialWriter::copy(SequentialReader& from, std::uint64_t offset, std::uint64_t size) {
    copyThroughMemory(from, offset, size);
}

// Just a count here: the file pointer, not written_, decides where the next write goes.
void SequentialWriter::wrote(std::uint64_t size) { written_ += size; }

void SequentialWriter::finish() {
    const bool flushed = FlushFileBuffers(reinterpret_cast<HANDLE>(handle_));
    close();
    if (!flushed) throw writeFailure(path_, path_ + ": flush to disk failed");
}

void syncFolder(const std::string&) {}  // NTFS orders directory updates itself

}  // namespace zarnic::storage::fileio
