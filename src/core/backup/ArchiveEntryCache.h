// The compressed entries of the last archive, kept so that the next one copies what did not change.
//
// The office closes every day with a backup of the whole data folder, while most of its bytes
// (decisions, their children, old snapshots) change once a month, and level-9 deflate is the
// whole cost of a backup. So each file's zlib stream is kept in a folder of this machine with
// the key of every chunk it was compressed in (ParallelDeflate.h): the next archive takes the
// output of each chunk whose bytes did not change from there - all of an unchanged table, all
// but the header and the new rows of one that grew - and compresses only the others. A chunk's
// output depends on nothing but what its key hashes, so an archive has the same bytes with the
// cache, without it, warm or cold.
//
// On disk: one file per archived file, "<file name>.entry", integers little-endian:
//   magic "ZRNENT01", name length (4) and name (UTF-8), stream length (8) and the zlib stream,
//   chunk count (8) and per chunk its key (32) and output length (8), then the BLAKE2b (32) of
//   all that comes before it.
// A file is written under a temporary name and renamed over the entry only when whole, so two
// programs of this machine never see half of one. An entry is used only when it hashes to its
// last 32 bytes, names the file asked for, and its lengths and chunks add up to exactly its
// stream: any other is deleted, and the file compressed afresh. The cache only ever saves time:
// a cache that cannot be read, written or renamed into is the same as none, and never fails a
// backup. After an archive is written the folder keeps only that archive's entries (dropUnused).
#pragma once

#include <QByteArray>
#include <QString>
#include <set>
#include <vector>

#include "core/backup/ParallelDeflate.h"

namespace zarnic {

class ArchiveEntryCache {
public:
    // Makes the folder when missing; when it cannot be made, nothing is found nor kept.
    explicit ArchiveEntryCache(const QString& folder);

    // The chunks of the stream kept for the file of that name; none when no entry is kept or
    // it does not check out (then it is deleted).
    KnownChunks previousOf(const QString& fileName);

    // Keeps the file's stream and its chunks' records as its entry, replacing the earlier one
    // (previous: what previousOf gave, which is kept as it is when nothing changed).
    void keep(const QString& fileName, const QByteArray& stream, const std::vector<ChunkRecord>& records,
              const KnownChunks& previous);

    // Deletes every file of the folder but the entries kept since it was opened.
    void dropUnused();

private:
    QString entryPath(const QString& fileName) const;

    QString folder_;  // empty when there is no usable folder
    std::set<QString> kept_;  // file names of the entries of this archive
};

// The cache of the archives written on a machine, in its per-machine folder.
QString archiveCacheFolder(const QString& machineFolder);

}  // namespace zarnic
