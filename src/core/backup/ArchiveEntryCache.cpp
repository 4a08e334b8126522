/*
 * Keeps the compressed stream and chunk records of each archived file on disk, so that a later
 * backup can reuse them. previousOf loads and verifies an entry, keep stores the new one or
 * confirms the old, and dropUnused deletes whatever was not kept. They share the folder path,
 * which is empty when the folder could not be made and then turns all three into no-ops, and the
 * set of kept names. dropUnused therefore has to come after the keep calls of a run. A damaged or
 * unwritable entry costs only its reuse and is not reported.
 */
#include "ArchiveEntryCache.h"

#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "storage/FileIo.h"
#include "storage/StorageError.h"

namespace zarnic {

namespace {

constexpr std::string_view kMagic = "ZRNENT01";
constexpr qsizetype kHashBytes = crypto_generichash_BYTES;
constexpr qsizetype kRecordBytes = kHashBytes + 8;
const QString kEntrySuffix = QStringLiteral(".entry");

QByteArray blake2b(const char* data, qsizetype size) {
    QByteArray hash(kHashBytes, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), kHashBytes,
                       reinterpret_cast<const unsigned char*>(data), static_cast<unsigned long long>(size), nullptr, 0);
    return hash;
}

// Lowest byte first, whatever the machine's own order: 0x0102 in 4 bytes is written as 02 01 00
// 00. EntryReader::integer reads the same order back.
void appendInteger(QByteArray& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads an entry's fields front to back; every read past its end fails, and so do all after it.
class EntryReader {
public:
    explicit EntryReader(const QByteArray& bytes) : bytes_(bytes) {}
    bool failed() const { return failed_; }
    bool atEnd() const { return at_ == bytes_.size(); }

    // A failed read gives -1, which take() turns into an empty result, so the two can be nested
    // without a check between them.
    std::int64_t integer(int bytes) {
        if (!has(bytes)) return -1;
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes_[at_ + i]);
        at_ += bytes;
        // Negative when the top bit is set: no length of ours is.
        return static_cast<std::int64_t>(value);
    }
    QByteArray take(std::int64_t length) {
        if (length < 0 || !has(length)) return {};
        const QByteArray out = bytes_.mid(at_, static_cast<qsizetype>(length));
        at_ += static_cast<qsizetype>(length);
        return out;
    }

private:
    bool has(std::int64_t length) {
        // The length is compared with what remains, not added to at_, so a huge stored length
        // cannot overflow the sum.
        failed_ = failed_ || length > bytes_.size() - at_;
        return !failed_;
    }

    // A reference, not a copy: the bytes must outlive the reader.
    const QByteArray& bytes_;
    qsizetype at_ = 0;
    bool failed_ = false;
};

}  // namespace

ArchiveEntryCache::ArchiveEntryCache(const QString& folder) {
    if (QDir().mkpath(folder)) folder_ = folder;
}

QString ArchiveEntryCache::entryPath(const QString& fileName) const {
    return QDir(folder_).filePath(fileName + kEntrySuffix);
}

KnownChunks ArchiveEntryCache::previousOf(const QString& fileName) {
    KnownChunks known;
    if (folder_.isEmpty()) return known;
    const QString path = entryPath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return known;
    const QByteArray bytes = file.readAll();
    file.close();

    const QByteArray body = bytes.left(bytes.size() - kHashBytes);
    EntryReader reader(body);
    // The order matters, since each read moves the reader on: size and hash are checked before any
    // field is read, then magic and name. The stored name must match too, so an entry file copied
    // under another name is not used.
    const bool whole = bytes.size() > kHashBytes && bytes.right(kHashBytes) == blake2b(body.constData(), body.size()) &&
                       reader.take(kMagic.size()) == QByteArray(kMagic.data(), kMagic.size()) &&
                       QString::fromUtf8(reader.take(reader.integer(4))) == fileName;
    QByteArray stream = whole ? reader.take(reader.integer(8)) : QByteArray();
    const std::int64_t count = whole ? reader.integer(8) : -1;
    std::vector<ChunkRecord> records;
    // The count is bounded by what the body could hold before memory is reserved for it: with
    // 40-byte records, a 400-byte body allows at most 10.
    if (count >= 0 && count <= body.size() / kRecordBytes) {
        records.resize(static_cast<std::size_t>(count));
        for (ChunkRecord& record : records) {
            const QByteArray key = reader.take(kHashBytes);
            if (key.size() == kHashBytes) std::copy(key.begin(), key.end(), record.key.begin());
            record.outputBytes = reader.integer(8);
        }
    }
    // Bytes left over after the last record also disqualify the entry, as does a refusal by
    // assign().
    if (!whole || count < 0 || reader.failed() || !reader.atEnd() ||
        !known.assign(std::move(stream), std::move(records))) {
        QFile::remove(path);  // a fresh compression takes its place
        return {};
    }
    return known;
}

void ArchiveEntryCache::keep(const QString& fileName, const QByteArray& stream, const std::vector<ChunkRecord>& records,
                             const KnownChunks& previous) {
    if (folder_.isEmpty()) return;
    const QString path = entryPath(fileName);
    // Equal records mean the entry on disk already serves, so it is only marked as kept and the
    // stream is not written again.
    if (!previous.records().empty() && previous.records() == records) {
        kept_.insert(fileName + kEntrySuffix);
        return;
    }
    // The random name and NewOnly keep two programs that store the same entry from writing into
    // one temporary file.
    const QString temporary = path + "." + QString::number(QRandomGenerator::global()->generate64(), 36) + ".part";
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
    // Written piece by piece, not gathered first: the stream is the largest thing a backup holds.
    crypto_generichash_state hash;
    crypto_generichash_init(&hash, nullptr, 0, kHashBytes);
    bool written = true;
    // Hashes and writes the same bytes, so the digest matches what blake2b() later computes over
    // the whole body. After a failed write the remaining ones are skipped.
    const auto put = [&](const QByteArray& bytes) {
        crypto_generichash_update(&hash, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                  static_cast<unsigned long long>(bytes.size()));
        written = written && out.write(bytes) == bytes.size();
    };
    const QByteArray name = fileName.toUtf8();
    // The layout is magic, name length and name, stream length and stream, record count and
    // records, digest. For the name "a.dbf", a 100-byte stream and 2 records that is 8 + 4 + 5 + 8
    // + 100 + 8 + 80 + 32 = 245 bytes.
    QByteArray fields(kMagic.data(), kMagic.size());
    appendInteger(fields, static_cast<std::uint64_t>(name.size()), 4);
    fields += name;
    appendInteger(fields, static_cast<std::uint64_t>(stream.size()), 8);
    put(fields);
    put(stream);
    fields.clear();
    appendInteger(fields, records.size(), 8);
    for (const ChunkRecord& record : records) {
        fields.append(reinterpret_cast<const char*>(record.key.data()), kHashBytes);
        appendInteger(fields, static_cast<std::uint64_t>(record.outputBytes), 8);
    }
    put(fields);
    QByteArray digest(kHashBytes, '\0');
    crypto_generichash_final(&hash, reinterpret_cast<unsigned char*>(digest.data()), kHashBytes);
    // The digest bypasses put(), because it is not part of the bytes it covers.
    written = written && out.write(digest) == kHashBytes && out.flush();
    out.close();
    // The error is looked at after close(), and the rename works on a file that is no longer open.
    if (written && out.error() == QFileDevice::NoError) {
        try {
            // Replaces the earlier entry in one step.
            storage::fileio::renameFile(temporary.toStdString(), path.toStdString());
            kept_.insert(fileName + kEntrySuffix);
            return;
        } catch (const storage::StorageError&) {
            // Another program reads the earlier entry (Windows keeps it then): this one is not kept.
        }
    }
    // Reached when writing or renaming failed. An earlier entry stays on disk, but this call has
    // not marked it as kept, so dropUnused may delete it.
    QFile::remove(temporary);
}

void ArchiveEntryCache::dropUnused() {
    if (folder_.isEmpty()) return;
    const QDir folder(folder_);
    // Goes through all files, not just those with the entry suffix, so temporary files left by an
    // interrupted run are removed as well.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!kept_.contains(name)) QFile::remove(folder.filePath(name));
}

QString archiveCacheFolder(const QString& machineFolder) { return QDir(machineFolder).filePath("ArchiveCache"); }

}  // namespace zarnic
