#include "ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "SheetError.h"

namespace zarnic::sheets {

namespace {

std::string folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string errorText(zip_error_t* error) {
    const std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

// The new container is built in a memory buffer: the caller writes it out whole (QSaveFile).
class OutputArchive {
public:
    OutputArchive() {
        zip_error_t error;
        zip_error_init(&error);
        buffer_ = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (buffer_) archive_ = zip_open_from_source(buffer_, ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive_) {
            if (buffer_) zip_source_free(buffer_);
            throw SheetError("nu pot pregati registrul: " + errorText(&error));
        }
        zip_error_fini(&error);
        zip_source_keep(buffer_);
    }
    ~OutputArchive() {
        if (archive_) zip_discard(archive_);
        zip_source_free(buffer_);
    }
    OutputArchive(const OutputArchive&) = delete;
    OutputArchive& operator=(const OutputArchive&) = delete;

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

    std::string finish() {
        if (zip_close(archive_) < 0) fail();
        archive_ = nullptr;
        zip_stat_t stat;
        if (zip_source_stat(buffer_, &stat) < 0 || zip_source_open(buffer_) < 0)
            throw SheetError("nu pot citi registrul scris");
        std::string bytes(static_cast<std::size_t>(stat.size), '\0');
        const zip_int64_t read = zip_source_read(buffer_, bytes.data(), bytes.size());
        zip_source_close(buffer_);
        if (read != static_cast<zip_int64_t>(bytes.size())) throw SheetError("nu pot citi registrul scris");
        return bytes;
    }

private:
    [[noreturn]] void fail() { throw SheetError(std::string("nu pot scrie registrul: ") + zip_strerror(archive_)); }

    zip_source_t* buffer_ = nullptr;
    zip_t* archive_ = nullptr;
};

}  // namespace

ZipArchive::ZipArchive(std::string bytes) : bytes_(std::move(bytes)) {
    if (bytes_.size() > kMaxArchiveBytes) throw SheetError("fisier prea mare pentru un registru");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
    if (source) {
        archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!archive_) zip_source_free(source);
    }
    if (!archive_) throw SheetError("nu este un registru de calcul (" + errorText(&error) + ")");
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    if (count < 0 || static_cast<std::size_t>(count) > kMaxEntries) {
        zip_discard(archive_);
        throw SheetError("prea multe parti");
    }
    std::unordered_set<std::string> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!entry || !seen.insert(folded(entry)).second) {
            zip_discard(archive_);
            throw SheetError("parti cu acelasi nume");
        }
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

std::optional<std::string> ZipArchive::read(const std::string& entry) const {
    const auto index = indexOf(entry);
    if (!index) return std::nullopt;
    std::string data;
    inflate(*index, &data);
    return data;
}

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
    inflated_[index] = true;
}

std::string ZipArchive::rewritten(const std::map<std::string, std::string>& replaced,
                                  const std::set<std::string>& removed) const {
    OutputArchive out;
    std::set<std::string> written;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::string& entry = entries_[i];
        if (removed.count(entry)) continue;
        if (const auto it = replaced.find(entry); it != replaced.end()) {
            out.add(entry, zip_source_buffer(out.archive(), it->second.data(), it->second.size(), 0), true);
            written.insert(entry);
        } else if (!entry.empty() && entry.back() == '/') {
            out.addFolder(entry);
        } else {
            out.add(entry, zip_source_zip(out.archive(), archive_, i, 0, 0, -1), false);
        }
    }
    for (const auto& [entry, contents] : replaced)
        if (!written.count(entry))
            out.add(entry, zip_source_buffer(out.archive(), contents.data(), contents.size(), 0), true);
    return out.finish();
}

}  // namespace zarnic::sheets
