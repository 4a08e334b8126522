// One zlib stream of a whole input at level 9, compressed on every processor the process may use.
//
// Level-9 deflate is what a backup costs, and one stream runs on one core. So the input is
// cut into chunks that worker threads compress at the same time, the way pigz does: each
// chunk is raw deflate primed with the 32 KiB of input before it (what a single stream
// could have referred back to), ended on a byte boundary by a sync flush, the last one by
// the stream's final block. Laid end to end behind a level-9 zlib header (0x78 0xDA) and
// followed by the Adler-32 of the whole input, they are one ordinary zlib stream: any
// inflater reads it, and it inflates to exactly the input. Only a fixed number of chunks is
// in flight, whatever the input's size.
//
// A chunk's output is a function of its input, the bytes before it that prime it and whether it
// ends the stream, whatever else the file holds: so a chunk whose key (a hash of those) is
// among the known chunks of an earlier stream takes that stream's bytes for it, and the stream
// is the same as if every chunk had been compressed.
#pragma once

#include <sodium.h>

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QIODevice;

namespace zarnic {

// BLAKE2b of a chunk's input bytes, the priming ones among them, and whether it is the last.
using ChunkKey = std::array<unsigned char, crypto_generichash_BYTES>;

struct ChunkRecord {
    ChunkKey key{};
    qint64 outputBytes = 0;
    friend bool operator==(const ChunkRecord&, const ChunkRecord&) = default;
};

// The chunks of a stream a ParallelDeflater wrote, found by their keys.
class KnownChunks {
public:
    // The stream and its chunks' records in order; false, and nothing known, when the records
    // do not add up to the stream (its two-byte header, the chunks, its Adler-32).
    bool assign(QByteArray stream, std::vector<ChunkRecord> records);
    const std::vector<ChunkRecord>& records() const { return records_; }
    // Puts the output of the chunk of that key into output; false when none is known.
    bool copyOutput(const ChunkKey& key, std::vector<char>& output) const;

private:
    QByteArray stream_;
    std::vector<ChunkRecord> records_;
    std::map<ChunkKey, std::pair<qsizetype, qsizetype>> outputs_;  // where in stream_, how long
};

class ParallelDeflater {
public:
    // Input bytes of one chunk: large enough that priming each with the bytes before it and
    // ending it on a byte boundary cost next to nothing (a table's stream grows by about a
    // thousandth), small enough that at a file's end, when its last chunk is compressed
    // alone, the other cores wait little.
    static constexpr qint64 kChunkBytes = 128 * 1024;

    // workers: the compressing threads, one per processor the process may use when not given.
    // Throws std::bad_alloc when zlib cannot have its memory.
    explicit ParallelDeflater(int workers = 0);
    ~ParallelDeflater();
    ParallelDeflater(const ParallelDeflater&) = delete;
    ParallelDeflater& operator=(const ParallelDeflater&) = delete;

    struct Outcome {
        qint64 bytesRead = 0;
        bool readFailed = false;
        bool writeFailed = false;
    };

    int workerCount() const;

    // Reads in to its end and hands the stream's bytes, in order, to write, which returns
    // false when they could not be written. A chunk found among known is taken from there;
    // records, when given, receives every chunk's record, in order. Stops at the first read or
    // write failure.
    Outcome compress(QIODevice& in, const std::function<bool(const char* data, qint64 size)>& write,
                     const KnownChunks* known = nullptr, std::vector<ChunkRecord>* records = nullptr);

private:
    struct Chunk;
    struct Workers;
    std::unique_ptr<Workers> workers_;
};

}  // namespace zarnic
