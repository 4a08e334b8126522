/*
 * Reads a zip container held in memory and writes a changed copy of it through libzip. Opening
 * checks the limits and the entry names, and entries are inflated later, on request, against
 * limits on each entry and on the running total. Rewriting registers a source for each entry that
 * stays, is replaced or is new, but libzip pulls their data only when the output archive is
 * closed. The piece functions and the original archive must therefore stay usable until then.
 * Failures reach the caller as SheetError, including those raised while a piece is being made.
 */
#include "ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <new>
#include <unordered_set>

#include "SheetError.h"

namespace zarnic::sheets {

namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char above 0x7F may have.
std::string folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The text is copied before zip_error_fini, which may release it. The error is finished here, so a
// caller must not finish it again.
std::string errorText(zip_error_t* error) {
    const std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

// A replaced entry as libzip reads it while compressing: its pieces made as they are needed,
// one at a time. libzip asks for the size first; counting costs a pass of making the pieces,
// but an entry of unknown size would be written with the large-archive (zip64) fields.
class PieceSource {
public:
    explicit PieceSource(PartPieces pieces) : pieces_(std::move(pieces)), made_(std::time(nullptr)) {
        zip_error_init(&error_);
    }
    ~PieceSource() { zip_error_fini(&error_); }
    PieceSource(const PieceSource&) = delete;
    PieceSource& operator=(const PieceSource&) = delete;

    // No exception may cross libzip: a piece that cannot be made is an error of the source.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto* source = static_cast<PieceSource*>(state);
        // Handled before the try block because the object is gone afterwards, and the handlers
        // below write to its error_. libzip sends this command when it drops its last reference to
        // the source.
        if (command == ZIP_SOURCE_FREE) {
            delete source;
            return 0;
        }
        try {
            return source->handle(data, length, command);
        } catch (const std::bad_alloc&) {
            zip_error_set(&source->error_, ZIP_ER_MEMORY, 0);
        } catch (...) {
            zip_error_set(&source->error_, ZIP_ER_INTERNAL, 0);
        }
        // After -1 libzip asks for the reason with ZIP_SOURCE_ERROR, which is why the handlers
        // fill error_ first.
        return -1;
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            // Opening starts again from the first piece, so the source can be read more than once.
            // The cached size_ is left alone, which holds only if the pieces come out the same on
            // every pass.
            next_ = 0;
            offset_ = 0;
            buffer_.clear();
            finished_ = false;
            return 0;
        case ZIP_SOURCE_READ: return read(static_cast<char*>(data), static_cast<std::size_t>(length));
        case ZIP_SOURCE_CLOSE: buffer_ = std::string(); return 0;
        case ZIP_SOURCE_STAT: {
            // The macro checks that the buffer libzip passed is large enough for the struct; if
            // not, it sets error_ and gives null.
            zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
            if (!stat) return -1;
            // What a memory buffer of the same bytes tells, so that the entry is written alike.
            stat->size = stat->comp_size = size();
            stat->comp_method = ZIP_CM_STORE;
            stat->encryption_method = ZIP_EM_NONE;
            stat->mtime = made_;
            stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD |
                           ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }

    // Fills the request across piece borders. With pieces of 5 and 10 bytes and a request for 8,
    // the first pass copies 5, the next makes the second piece and copies 3, and offset_ stays at
    // 3 for the following call. Fewer bytes than asked for means the pieces have ended, and 0
    // tells libzip so.
    zip_int64_t read(char* data, std::size_t length) {
        std::size_t given = 0;
        while (given < length) {
            if (offset_ == buffer_.size()) {
                if (finished_) break;
                // The piece function appends, so the piece already handed out must be cleared
                // first. An empty piece is no end: the loop goes on until the function returns
                // false.
                buffer_.clear();
                offset_ = 0;
                finished_ = !pieces_(next_++, buffer_);
                continue;
            }
            const std::size_t count = std::min(buffer_.size() - offset_, length - given);
            std::memcpy(data + given, buffer_.data() + offset_, count);
            offset_ += count;
            given += count;
        }
        return static_cast<zip_int64_t>(given);
    }

    // Counts by making the pieces once, and keeps the result for later calls. A call that returns
    // false is not counted, so it must append nothing, or the size told here would differ from the
    // bytes read.
    zip_uint64_t size() {
        if (!size_) {
            std::string piece;
            std::size_t total = 0;
            for (std::size_t index = 0; pieces_(index, piece); ++index) {
                total += piece.size();
                piece.clear();
            }
            size_ = total;
        }
        return *size_;
    }

    PartPieces pieces_;
    std::time_t made_;
    zip_error_t error_;
    std::optional<zip_uint64_t> size_;
    std::string buffer_;  // the piece being read
    std::size_t offset_ = 0;  // of the next byte of buffer_ to read
    std::size_t next_ = 0;  // the piece to make next
    bool finished_ = false;
};

// The state holds its own copy of the piece function. Once the source exists, libzip owns the
// state and deletes it through ZIP_SOURCE_FREE; if creation fails, it is still ours to delete.
zip_source_t* pieceSource(zip_t* archive, const PartPieces& pieces) {
    auto* state = new PieceSource(pieces);
    zip_source_t* source = zip_source_function(archive, &PieceSource::callback, state);
    if (!source) delete state;
    return source;
}

// The new container is built in a memory buffer (libzip goes back to each entry's header once
// its data is written), then handed on to the caller's sink.
class OutputArchive {
public:
    OutputArchive() {
        zip_error_t error;
        zip_error_init(&error);
        buffer_ = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (buffer_) archive_ = zip_open_from_source(buffer_, ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive_) {
            // A failed open leaves the buffer with us, and the destructor does not run for a
            // constructor that throws, so it is freed here.
            if (buffer_) zip_source_free(buffer_);
            throw SheetError("nu pot pregati registrul: " + errorText(&error));
        }
        zip_error_fini(&error);
        // The opened archive has taken over the first reference and zip_close gives it up. This
        // second one keeps the written bytes readable in finish, and the destructor releases it.
        zip_source_keep(buffer_);
    }
    ~OutputArchive() {
        if (archive_) zip_discard(archive_);
        zip_source_free(buffer_);
    }
    OutputArchive(const OutputArchive&) = delete;
    OutputArchive& operator=(const OutputArchive&) = delete;

    // Takes over the source: after a successful zip_file_add the archive owns it, and before that
    // it must be freed here. A null source is accepted so that a failed creation is reported in
    // one place.
    void add(const std::string& name, zip_source_t* source, bool compress) {
        if (!source) fail();
        const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(source);
            fail();
        }
        // Level 6 packs an 8,000-row sheet nearly as tightly as 9 in a third of the time.
        if (compress && zip_set_file_compression(archive_, index, ZIP_CM_DEFLATE, 6) < 0) fail();
    }
    void addFolder(const std::string& name) {
        if (zip_dir_add(archive_, name.c_str(), ZIP_FL_ENC_GUESS) < 0) fail();
    }
    zip_t* archive() { return archive_; }

    void finish(const ZipArchive::ByteSink& write) {
        // This is where the entries are read, compressed and written. On failure archive_ stays
        // set, so the destructor discards it; on success libzip has freed it, and the pointer is
        // cleared to avoid a second release.
        if (zip_close(archive_) < 0) fail();
        archive_ = nullptr;
        if (zip_source_open(buffer_) < 0) throw SheetError("nu pot citi registrul scris");
        // Handed on in blocks rather than copied whole: the archive is in memory once.
        struct Closer {
            zip_source_t* source;
            // Closes the buffer also when the sink throws.
            ~Closer() { zip_source_close(source); }
        } closer{buffer_};
        char block[65536];
        for (;;) {
            const zip_int64_t read = zip_source_read(buffer_, block, sizeof block);
            if (read < 0) throw SheetError("nu pot citi registrul scris");
            if (read == 0) break;
            write(block, static_cast<std::size_t>(read));
        }
    }

private:
    [[noreturn]] void fail() { throw SheetError(std::string("nu pot scrie registrul: ") + zip_strerror(archive_)); }

    zip_source_t* buffer_ = nullptr;
    zip_t* archive_ = nullptr;
};

}  // namespace

// The text is shared, so copying the function does not copy the text. An empty text still counts
// as one piece, of no bytes.
PartPieces onePiece(std::string text) {
    auto whole = std::make_shared<const std::string>(std::move(text));
    return [whole](std::size_t index, std::string& out) {
        if (index > 0) return false;
        out += *whole;
        return true;
    };
}

ZipArchive::ZipArchive(std::string bytes) : bytes_(std::move(bytes)) {
    if (bytes_.size() > kMaxArchiveBytes) throw SheetError("fisier prea mare pentru un registru");
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the data, and it does not copy it either: bytes_ must stay
    // unchanged for as long as archive_ is open.
    zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
    if (source) {
        archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!archive_) zip_source_free(source);
    }
    if (!archive_) throw SheetError("nu este un registru de calcul (" + errorText(&error) + ")");
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    if (count < 0 || static_cast<std::size_t>(count) > kMaxEntries) {
        // The destructor does not run when the constructor throws, so each exit from here on
        // discards the archive itself.
        zip_discard(archive_);
        throw SheetError("prea multe parti");
    }
    std::unordered_set<std::string> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // Names that differ only in ASCII case count as the same, because indexOf could reach only
        // the first of them.
        if (!entry || !seen.insert(folded(entry)).second) {
            zip_discard(archive_);
            throw SheetError("parti cu acelasi nume");
        }
        // Kept in libzip's order, so a position in entries_ is also the index that libzip calls
        // take, and the one used for inflated_.
        entries_.emplace_back(entry);
    }
    inflated_.assign(entries_.size(), false);
}

ZipArchive::~ZipArchive() { zip_discard(archive_); }

std::optional<std::size_t> ZipArchive::indexOf(const std::string& entry) const {
    const std::string wanted = folded(entry);
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (folded(entries_[i]) == wanted) return i;
    return std::nullopt;
}

std::optional<std::string> ZipArchive::nameOf(const std::string& entry) const {
    const auto index = indexOf(entry);
    return index ? std::optional<std::string>(entries_[*index]) : std::nullopt;
}

// No value means there is no such entry; an entry without content gives an empty string, and a
// damaged one throws.
std::optional<std::string> ZipArchive::read(const std::string& entry) const {
    const auto index = indexOf(entry);
    if (!index) return std::nullopt;
    std::string data;
    inflate(*index, &data);
    return data;
}

// Inflates what has not been fully read yet and drops the data, so that damage shows up even in
// parts nobody asked for. Folder entries, whose names end in a slash, are skipped.
void ZipArchive::checkUnread() const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!inflated_[i] && !entries_[i].empty() && entries_[i].back() != '/') inflate(i, nullptr);
}

void ZipArchive::inflate(std::size_t index, std::string* data) const {
    const std::string& entry = entries_[index];
    zip_stat_t stat;
    if (zip_stat_index(archive_, index, 0, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
        throw SheetError("nu pot citi " + entry + " (" + zip_strerror(archive_) + ")");
    if (stat.size > kMaxEntryBytes) throw SheetError(entry + " este prea mare");
    zip_file_t* file = zip_fopen_index(archive_, index, 0);
    if (!file) throw SheetError("nu pot citi " + entry + " (" + zip_strerror(archive_) + ")");
    // The declared size is not trusted: the data is read in pieces until it ends or overflows.
    std::size_t size = 0;
    char piece[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file, piece, sizeof piece);
        if (got < 0) {
            const std::string reason = zip_file_strerror(file);
            zip_fclose(file);
            throw SheetError(entry + " este deteriorata (" + reason + ")");
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
        // This total runs on across calls, so reading an entry twice counts it twice. Both limits
        // are checked before the piece is appended.
        inflatedBytes_ += static_cast<std::size_t>(got);
        if (size > kMaxEntryBytes) {
            zip_fclose(file);
            throw SheetError(entry + " este prea mare");
        }
        if (inflatedBytes_ > kMaxInflatedBytes) {
            zip_fclose(file);
            throw SheetError("partile registrului sunt prea mari");
        }
        if (data) data->append(piece, static_cast<std::size_t>(got));
    }
    zip_fclose(file);
    // A part that inflates to another size than the archive declares has been tampered with.
    if (size != stat.size) throw SheetError(entry + " este deteriorata (alta dimensiune decat cea declarata)");
    // Set only after the whole entry has passed, so one that failed is tried again by checkUnread.
    inflated_[index] = true;
}

// Names are compared exactly here, unlike in indexOf, so callers need the archive's own spelling,
// which nameOf gives. Entries keep their order, and replacements that match no kept entry are
// added at the end.
void ZipArchive::rewrite(const std::map<std::string, PartPieces>& replaced, const std::set<std::string>& removed,
                         const ByteSink& write) const {
    OutputArchive out;
    std::set<std::string> written;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::string& entry = entries_[i];
        if (removed.count(entry)) continue;
        if (const auto it = replaced.find(entry); it != replaced.end()) {
            out.add(entry, pieceSource(out.archive(), it->second), true);
            written.insert(entry);
        } else if (!entry.empty() && entry.back() == '/') {
            out.addFolder(entry);
        } else {
            // Start 0 and length -1 stand for the whole entry. No compression is set for it,
            // unlike for replaced entries.
            out.add(entry, zip_source_zip(out.archive(), archive_, i, 0, 0, -1), false);
        }
    }
    for (const auto& [entry, pieces] : replaced)
        if (!written.count(entry)) out.add(entry, pieceSource(out.archive(), pieces), true);
    out.finish(write);
}

}  // namespace zarnic::sheets
