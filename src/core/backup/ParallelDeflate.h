// One zlib stream of a whole input at level 9, compressed on every core.
//
// Level-9 deflate is what a backup costs, and one stream runs on one core. So the input is
// cut into chunks that worker threads compress at the same time, the way pigz does: each
// chunk is raw deflate primed with the 32 KiB of input before it (what a single stream
// could have referred back to), ended on a byte boundary by a sync flush, the last one by
// the stream's final block. Laid end to end behind a level-9 zlib header (0x78 0xDA) and
// followed by the Adler-32 of the whole input, they are one ordinary zlib stream: any
// inflater reads it, and it inflates to exactly the input. Only a fixed number of chunks is
// in flight, whatever the input's size.
#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

class QIODevice;

namespace zarnic {

class ParallelDeflater {
public:
    // Input bytes of one chunk: large enough that priming each with the bytes before it and
    // ending it on a byte boundary cost next to nothing (a table's stream grows by about a
    // thousandth), small enough that at a file's end, when its last chunk is compressed
    // alone, the other cores wait little.
    static constexpr qint64 kChunkBytes = 128 * 1024;

    // workers: the compressing threads, one per core when not given. Throws std::bad_alloc
    // when zlib cannot have its memory.
    explicit ParallelDeflater(int workers = 0);
    ~ParallelDeflater();
    ParallelDeflater(const ParallelDeflater&) = delete;
    ParallelDeflater& operator=(const ParallelDeflater&) = delete;

    struct Outcome {
        qint64 bytesRead = 0;
        bool readFailed = false;
        bool writeFailed = false;
    };

    // Reads in to its end and hands the stream's bytes, in order, to write, which returns
    // false when they could not be written. Stops at the first read or write failure.
    Outcome compress(QIODevice& in, const std::function<bool(const char* data, qint64 size)>& write);

private:
    struct Chunk;
    struct Workers;
    std::unique_ptr<Workers> workers_;
};

}  // namespace zarnic
