#include "BackupArchive.h"

#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "core/backup/ArchiveEntryCache.h"
#include "core/backup/ParallelDeflate.h"
#include "core/services/Progress.h"
#include "platform/FileNames.h"
#include "storage/CodePage.h"
#include "storage/FolderFiles.h"

namespace zarnic {

namespace {

using storage::CodePage;

// Big enough that inflate, not the calls around it, is what reading an archive costs.
constexpr qint64 kChunk = 256 * 1024;
// The two fixed fields of an entry (name length, size): a count whose entries cannot even
// hold those runs past the end of the archive.
constexpr qint64 kEntryFieldBytes = 8;
// What an archive of a data folder can hold. Tables, templates and models shrink to a tenth
// or so; an entry expanding more than this is no such file, but a few bytes made to fill the
// disk. Past its declared size by more than the slack, an entry is stopped there too: how far
// it would go is nobody's business. Free room is kept beside every entry written.
constexpr qint64 kMaxExpansion = 500;
constexpr qint64 kExpansionFloor = 1024 * 1024;
constexpr qint64 kOverrunSlack = 1024 * 1024;
constexpr qint64 kFreeSpaceKept = 64 * 1024 * 1024;

QString fileProblem(const QString& path, const QString& what) { return QDir::toNativeSeparators(path) + ": " + what; }

// Files are written unbuffered and every short write is tried again: Qt reports the
// system's reason ("No space left on device") only for a write that wrote nothing, and
// drops the error of the flush QSaveFile::commit() makes.
constexpr QIODevice::OpenMode kWriteMode = QIODevice::WriteOnly | QIODevice::Unbuffered;

bool writeAll(QIODevice& out, const char* data, qint64 size) {
    while (size > 0) {
        const qint64 written = out.write(data, size);
        if (written <= 0) return false;
        data += written;
        size -= written;
    }
    return true;
}


void appendInt32(std::string& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

// The stored form of a file name; nullopt when the archive's code page cannot give the
// same name back.
std::optional<std::string> storedName(const QString& fileName) {
    std::string bytes = CodePage::windows1250().encode(fileName.toStdString());
    if (archiveEntryName(bytes) != fileName) return std::nullopt;
    return bytes;
}

// --- writing ----------------------------------------------------------------------------

// Appends one file's entry, the output of its chunks that did not change since the last
// archive taken from the cache when one is given; the reason when it could not, empty when
// writing the archive failed.
std::optional<QString> writeEntry(QIODevice& archive, const QString& path, ParallelDeflater& deflater,
                                  ArchiveEntryCache* cache) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return fileProblem(path, "cannot read the file");
    const qint64 size = in.size();
    if (size > std::numeric_limits<std::int32_t>::max())
        return fileProblem(path, "2 GiB or larger, too big to archive");
    const QString fileName = QFileInfo(path).fileName();
    if (storage::isWorkingFileName(fileName.toStdString()))
        return fileProblem(path, "the data folder's own working file (lock, journal or pack scratch) is never archived");
    const std::optional<std::string> name = storedName(fileName);
    if (!name)
        return fileProblem(path, "the name cannot be kept in an archive (a character Windows-1250 lacks, or a name Windows would not store as it is)");

    std::string fields;
    appendInt32(fields, static_cast<std::int32_t>(name->size()));
    fields += *name;
    appendInt32(fields, static_cast<std::int32_t>(size));
    if (!writeAll(archive, fields.data(), static_cast<qint64>(fields.size())))
        return QString();
    const KnownChunks previous = cache ? cache->previousOf(fileName) : KnownChunks();
    QByteArray stream;
    std::vector<ChunkRecord> records;
    const ParallelDeflater::Outcome outcome = deflater.compress(
        in,
        [&](const char* data, qint64 length) {
            if (cache) stream.append(data, static_cast<qsizetype>(length));
            return writeAll(archive, data, length);
        },
        cache ? &previous : nullptr, cache ? &records : nullptr);
    if (outcome.writeFailed) return QString();
    if (outcome.readFailed) return fileProblem(path, "cannot read the file");
    if (outcome.bytesRead != size) return fileProblem(path, "changed while it was archived");
    if (cache) cache->keep(fileName, stream, records, previous);
    return std::nullopt;
}

// --- reading ----------------------------------------------------------------------------

// Reads an archive front to back through one buffer, so that the bytes a zlib stream did not
// use are where the next field begins.
class ArchiveReader {
public:
    explicit ArchiveReader(QFile& file) : file_(file), size_(file.size()) {
        if (inflateInit(&stream_) != Z_OK) throw std::bad_alloc();
    }
    ~ArchiveReader() { inflateEnd(&stream_); }
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    qint64 remaining() const { return size_ - (filePosition_ - (end_ - begin_)); }

    // False when the archive ends first.
    bool readInt32(std::int32_t& value) {
        std::array<unsigned char, 4> bytes{};
        if (!read(reinterpret_cast<char*>(bytes.data()), 4)) return false;
        value = static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24);
        return true;
    }
    bool readString(qint64 length, std::string& out) {
        if (length > remaining()) return false;
        out.resize(static_cast<std::size_t>(length));
        return read(out.data(), length);
    }

    // Inflates the zlib stream that begins here, handing every piece of its output to sink
    // with the stream's bytes read so far, and stops right after its trailer. False when the
    // stream is damaged or cut short, or the sink said to stop: then where the next entry
    // would begin is unknown.
    bool inflateStream(const std::function<bool(const char*, qint64, qint64 consumed)>& sink) {
        inflateReset(&stream_);
        for (;;) {
            if (begin_ == end_ && !refill()) return false;
            stream_.next_in = reinterpret_cast<Bytef*>(buffer_.data() + begin_);
            stream_.avail_in = static_cast<uInt>(end_ - begin_);
            stream_.next_out = reinterpret_cast<Bytef*>(output_.data());
            stream_.avail_out = static_cast<uInt>(kChunk);
            const int result = inflate(&stream_, Z_NO_FLUSH);
            begin_ = end_ - stream_.avail_in;
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return false;
            if (!sink(output_.data(), kChunk - stream_.avail_out, static_cast<qint64>(stream_.total_in))) return false;
            if (result == Z_STREAM_END) return true;
        }
    }

private:
    bool refill() {
        const qint64 got = file_.read(buffer_.data(), kChunk);
        if (got <= 0) return false;
        filePosition_ += got;
        begin_ = 0;
        end_ = got;
        return true;
    }
    bool read(char* out, qint64 length) {
        while (length > 0) {
            if (begin_ == end_ && !refill()) return false;
            const qint64 n = std::min(length, end_ - begin_);
            std::copy_n(buffer_.data() + begin_, n, out);
            begin_ += n;
            out += n;
            length -= n;
        }
        return true;
    }

    QFile& file_;
    const qint64 size_;
    qint64 filePosition_ = 0;
    std::vector<char> buffer_ = std::vector<char>(kChunk);
    qint64 begin_ = 0;  // unread bytes of buffer_ are [begin_, end_)
    qint64 end_ = 0;
    std::vector<char> output_ = std::vector<char>(kChunk);
    z_stream stream_{};
};

// A stored name as a problem line may show it: on one line and of a sensible length.
QString shownName(std::string_view stored) {
    QString shown = QString::fromStdString(CodePage::windows1250().decode(stored.substr(0, 100)));
    for (QChar& c : shown)
        if (c.unicode() < 0x20) c = u'?';
    return shown;
}

enum class EntryOutcome { Written, Skipped, Failed, Damaged };

// Unpacks the entry whose fields begin at the reader into the report; Damaged when the unpack
// cannot go on.
EntryOutcome unpackEntry(ArchiveReader& reader, const QDir& target, int number, UnpackReport& report) {
    const QString entry = "entry " + QString::number(number);
    QStringList& problems = report.problems;
    std::int32_t nameLength = 0;
    std::string stored;
    std::int32_t size = 0;
    if (!reader.readInt32(nameLength) || nameLength < 0 || !reader.readString(nameLength, stored)) {
        problems << entry + ": the name length is negative or runs past the end of the archive";
        report.unreadable << "intrarea " + QString::number(number);
        return EntryOutcome::Damaged;
    }
    const auto unreadable = [&](EntryOutcome outcome) {
        report.unreadable << shownName(stored);
        return outcome;
    };
    if (!reader.readInt32(size) || size < 0) {
        problems << entry + ": the size is negative or runs past the end of the archive";
        return unreadable(EntryOutcome::Damaged);
    }

    const QString name = archiveEntryName(stored);
    const QString label = entry + " (" + shownName(stored) + ")";
    const auto sameName = [&name](const QString& earlier) { return earlier.compare(name, Qt::CaseInsensitive) == 0; };
    std::unique_ptr<QSaveFile> out;
    EntryOutcome withoutFile = EntryOutcome::Failed;
    if (name.isEmpty()) {
        problems << label + ": the name is refused";
    } else if (std::any_of(report.written.begin(), report.written.end(), sameName)) {
        // On Windows both would be one file, the later one written over the earlier.
        problems << label + ": the archive holds a file of this name already, in this or another letter case";
        report.namesTwice << name;
    } else if (storage::isJournalFileName(name.toStdString())) {
        // It would roll a stranger's bytes onto the tables; and it says that they were
        // archived in the middle of an operation.
        problems << label + ": the journal of an interrupted operation is never restored; the archive's tables may "
                            "hold half of that operation";
    } else if (storage::isWorkingFileName(name.toStdString())) {
        withoutFile = EntryOutcome::Skipped;  // archives of earlier versions hold lock and scratch files
    } else if (QFileInfo(target.filePath(name)).isSymLink()) {
        problems << label + ": " + QDir::toNativeSeparators(target.filePath(name)) +
                        " is a symbolic link; entries are never written through one";
    } else if (const qint64 free = QStorageInfo(target.absolutePath()).bytesAvailable(); free >= 0 && size + kFreeSpaceKept > free) {
        problems << label + ": " + QString::number(size / (1024 * 1024) + 1) + " MB would not fit in " +
                        QDir::toNativeSeparators(target.absolutePath()) + " (" + QString::number(free / (1024 * 1024)) +
                        " MB free); nothing more is unpacked";
        return unreadable(EntryOutcome::Damaged);
    } else {
        out = std::make_unique<QSaveFile>(target.filePath(name));
        if (!out->open(kWriteMode)) {
            problems << label + ": " + out->errorString();
            out.reset();
        }
    }

    // The stream is inflated to its end also when its bytes go nowhere: that end is where the
    // next entry begins.
    qint64 produced = 0;
    bool writeFailed = false;
    QString stopped;
    const bool streamComplete = reader.inflateStream([&](const char* data, qint64 length, qint64 consumed) {
        const qint64 wanted = std::clamp<qint64>(size - produced, 0, length);
        if (out && !writeFailed && !writeAll(*out, data, wanted)) writeFailed = true;
        produced += length;
        if (produced > kMaxExpansion * consumed + kExpansionFloor)
            stopped = "expands more than " + QString::number(kMaxExpansion) + " times, as no file of a data folder does";
        else if (produced > qint64{size} + kOverrunSlack)
            stopped = "inflates to more than its declared " + QString::number(size) + " bytes";
        return stopped.isEmpty();
    });
    if (!streamComplete) {
        problems << label + ": " + (stopped.isEmpty() ? QStringLiteral("damaged or cut short") : stopped + "; nothing more is unpacked");
        return unreadable(EntryOutcome::Damaged);
    }
    if (!out) return withoutFile == EntryOutcome::Failed ? unreadable(withoutFile) : withoutFile;
    if (produced != size) {
        problems << label + ": inflates to " + QString::number(produced) + " bytes instead of " + QString::number(size);
        return unreadable(EntryOutcome::Failed);
    }
    if (writeFailed || !out->commit()) {
        problems << label + ": " + out->errorString();
        return unreadable(EntryOutcome::Failed);
    }
    report.written << name;
    return EntryOutcome::Written;
}

}  // namespace

QString archiveEntryName(std::string_view storedName) {
    const QString decoded = QString::fromStdString(CodePage::windows1250().decode(storedName));
    const QString name = decoded.mid(std::max(decoded.lastIndexOf('/'), decoded.lastIndexOf('\\')) + 1);
    // Refused on every system, as the archive may be restored on Windows.
    if (!platform::isPortableFileName(name)) return {};
    return name;
}

std::optional<QStringList> IncarcaFisiere(const QString& folder, QString* problem) {
    const QDir dir(folder);
    if (!dir.exists()) {
        if (problem) *problem = fileProblem(folder, "no such folder");
        return std::nullopt;
    }
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    // Letter case decides only between names that differ in nothing else, so the order is
    // the same on every system.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    QStringList files;
    for (const QString& name : names) {
        if (storage::isJournalFileName(name.toStdString())) {
            if (problem)
                *problem = fileProblem(dir.filePath(name), "an interrupted operation is not rolled back yet; open the folder "
                                                           "with the program first, then archive it");
            return std::nullopt;
        }
        if (storage::isWorkingFileName(name.toStdString())) continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadWrite)) {
            if (problem) *problem = fileProblem(file.fileName(), "cannot be opened for reading and writing");
            return std::nullopt;
        }
        if (file.size() > 0) files << file.fileName();
    }
    if (files.isEmpty()) {
        if (problem) *problem = fileProblem(folder, "holds no file that is not empty");
        return std::nullopt;
    }
    return files;
}

bool CompressFiles(const QString& archive, const QStringList& files, Progress* progress, QString* problem,
                   const QString& entryCache) {
    ProgressStretch stretch(progress, QStringLiteral("Salvez datele..."), static_cast<int>(files.size()));
    QSaveFile out(archive);
    const auto fail = [&](const QString& why) {
        if (problem) *problem = why.isEmpty() ? fileProblem(archive, out.errorString()) : why;
        out.cancelWriting();
        return false;
    };
    if (!out.open(kWriteMode)) return fail({});
    std::string count;
    appendInt32(count, static_cast<std::int32_t>(files.size()));
    if (!writeAll(out, count.data(), 4)) return fail({});
    std::optional<ArchiveEntryCache> cache;
    if (!entryCache.isEmpty()) cache.emplace(entryCache);
    ParallelDeflater deflater;
    for (int i = 0; i < files.size(); ++i) {
        stretch.setPosition(i);
        if (const std::optional<QString> why = writeEntry(out, files[i], deflater, cache ? &*cache : nullptr))
            return fail(*why);
    }
    if (!out.commit()) return fail({});
    // Not after a failure: the files it did not reach keep the last archive's entries, for the next one.
    if (cache) cache->dropUnused();
    return true;
}

UnpackReport unpackArchive(const QString& archive, const QString& targetDir, Progress* progress,
                           const QString& description) {
    UnpackReport report;
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly)) {
        report.problems << file.errorString();
        return report;
    }
    ArchiveReader reader(file);
    std::int32_t count = 0;
    if (!reader.readInt32(count) || count < 0 || count > reader.remaining() / kEntryFieldBytes) {
        report.problems << "the file count is negative or runs past the end of the archive";
        return report;
    }
    report.counted = count;
    ProgressStretch stretch(progress, description, count);
    const QDir target(targetDir);
    for (int number = 1; number <= count; ++number) {
        stretch.setPosition(number);
        if (unpackEntry(reader, target, number, report) == EntryOutcome::Damaged) {
            report.notReached = count - number;
            return report;
        }
    }
    if (const qint64 rest = reader.remaining(); rest > 0)
        report.problems << QString::number(rest) + " bytes after the last of the " + QString::number(count) +
                               " entries the archive counts: the count is wrong or the archive is damaged";
    return report;
}

bool DecompressFiles(const QString& archive, const QString& targetDir, Progress* progress, const QString& description,
                     QStringList* problems) {
    const UnpackReport report = unpackArchive(archive, targetDir, progress, description);
    if (problems) *problems = report.problems;
    return !report.whole();
}

UnpackReport OpenBackupCopy(const QString& archive, const QString& targetDir, Progress* progress) {
    return unpackArchive(archive, targetDir, progress, QStringLiteral("Deschid baza de date..."));
}

QString unreadablePart(const UnpackReport& report) {
    if (report.whole()) return {};
    // A count that cannot be read, or one of no entry before bytes that are there: nothing of
    // the archive can be told apart.
    if (report.counted <= 0) return QStringLiteral("nici un fisier (inceputul salvarii este deteriorat)");
    // Neither an entry lost nor a name twice: the count and the bytes disagree.
    if (report.unreadable.isEmpty())
        return "partea de dupa cele " + QString::number(report.counted) + " fisiere pe care le numara salvarea";
    QString part = report.unreadable.join(", ");
    if (report.notReached > 0)
        part += " si inca " + (report.notReached == 1 ? QStringLiteral("un fisier") : QString::number(report.notReached) + " fisiere") +
                " de dupa " + (report.unreadable.size() == 1 ? "el" : "ele");
    return part;
}

}  // namespace zarnic
