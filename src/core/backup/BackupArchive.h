// Backup archives (".zrn") of the data folder.
//
// Layout, every integer 32-bit signed little-endian:
//   file count N
//   N times: name length L, L name bytes (the file-name part only, Windows-1250, no
//            terminator), uncompressed size S, one complete zlib stream (RFC 1950, level 9)
//            of the file's S bytes.
// There is no signature, no checksum of the whole and no compressed length: an entry begins
// at the first byte after the previous entry's Adler-32 trailer, so a reader has to inflate
// every stream to its end to find the next entry.
//
// Writing goes to a temporary file beside the target that replaces the target only once
// the whole archive is written, so a failed or interrupted backup never leaves a partial
// archive under the archive's name, nor spoils an earlier archive of that name. Unpacking
// writes each entry the same way: a file appears in the target folder only complete and
// with the bytes its stream checks out to, and never through a symbolic link.
//
// The data folder's own working files (its lock file, the journal of an interrupted
// operation, a pack's scratch copy) are never written into an archive nor taken out of
// one: a journal restored from an archive would roll foreign bytes onto the tables.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>

namespace zarnic {

class Progress;

// IncarcaFisiere ("load files"): the full paths of the non-empty files of a folder, sorted
// by name ignoring letter case, as a Windows listing orders them; subfolders and the folder's
// working files are skipped. Fails (nullopt) when the folder holds the journal of an
// interrupted operation, holds no non-empty file, or when one of its files cannot be
// opened for reading and writing (read-only, or refused by the system). Windows refuses the
// opening also while another program holds the file; elsewhere tables in use must be kept
// out by the data folder's lock. problem, when given, receives why it failed.
std::optional<QStringList> IncarcaFisiere(const QString& folder, QString* problem = nullptr);

// Writes an archive of the files, in the given order, each under its file-name part; shows
// "Salvez datele..." with one step per file. The target is replaced only when every file was
// read and written whole, and flushed. False, with the reason in problem, when nothing was
// written: a file cannot be read or changed while it was read, is 2 GiB or larger, is a
// working file, or its name cannot be kept exactly in the archive's code page; or the
// archive cannot be written (the system's reason, "No space left on device"). entryCache,
// when given, is the folder of an ArchiveEntryCache: what did not change since the last
// archive comes from there, every file's stream goes there, and once the archive is written
// it keeps only this archive's.
bool CompressFiles(const QString& archive, const QStringList& files, Progress* progress = nullptr,
                   QString* problem = nullptr, const QString& entryCache = {});

// What unpacking an archive came to. Damage that hides where an entry's stream ends hides
// every entry after it too: those are counted, never named.
struct UnpackReport {
    int counted = -1;          // entries the archive counts; -1 when the count cannot be read
    QStringList written;       // file names written whole, in the archive's order
    QStringList unreadable;    // entries not written, by their stored names ("intrarea 3" without one)
    int notReached = 0;        // entries after damage that hid where they begin
    QStringList namesTwice;    // names the archive holds again, in any letter case (the later one is not written)
    QStringList problems;      // one technical line for each failure, the archive unnamed
    bool whole() const { return problems.isEmpty(); }
};

// Writes every entry of the archive into targetDir (which must exist), replacing files of
// the same name, under the description given with one step per entry. An entry fails when
// its name is refused, it is a journal, its name (in any letter case) came already - on
// Windows both would be one file -, the target name is a symbolic link, it does not inflate
// to exactly its size, or its file cannot be written: no file of it is left then (a lock or
// pack scratch entry is skipped quietly). Bytes that follow the last entry the archive counts
// make the unpack not whole too. Unpacking goes on with the next entry as long as the end of
// the failed entry's stream is known, and stops at damage that hides it, or at a count,
// length or size that is negative or runs past the end of the archive.
UnpackReport unpackArchive(const QString& archive, const QString& targetDir, Progress* progress,
                           const QString& description);

// unpackArchive under "Desfac baza de date..."; true when the unpack was not whole. problems,
// when given, receives the report's problems.
bool DecompressFiles(const QString& archive, const QString& targetDir, Progress* progress = nullptr,
                     const QString& description = QStringLiteral("Desfac baza de date..."),
                     QStringList* problems = nullptr);

// Unpacks a backup opened on the command line into its work folder under "Deschid baza de
// date...". A damaged archive leaves whatever entries came out whole; the report says which did not.
UnpackReport OpenBackupCopy(const QString& archive, const QString& targetDir, Progress* progress = nullptr);

// What of the archive could not be read, as the clerk is told it: "Cereri.dbf, Benef.dbf si
// inca 3 fisiere de dupa ele", or what else kept the unpack from being whole. Empty for a whole one.
QString unreadablePart(const UnpackReport& report);

// The file name an entry is written under: the stored Windows-1250 name decoded, less any
// folder part before its last "\" or "/". Empty when refused: nothing left, "." or "..", or a
// control character in it.
QString archiveEntryName(std::string_view storedName);

}  // namespace zarnic
