#include "ParallelDeflate.h"

#include <zlib.h>

#include <QIODevice>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/MachineInfo.h"

namespace zarnic {

namespace {

// How far back deflate refers: the bytes each chunk is primed with (two bytes tell how many).
constexpr std::size_t kWindowBytes = 32 * 1024;
// Chunks in flight per worker: one being compressed, one waiting, so no worker idles while
// the oldest chunk is written.
constexpr int kChunksPerWorker = 2;
// CMF 0x78 (deflate, 32 KiB window), FLG 0xDA (level 9, no dictionary, header check).
constexpr std::array<char, 2> kZlibHeader = {'\x78', '\xda'};

// Raw deflate (no zlib header or trailer) at level 9, with zlib's default memory use.
class RawDeflate {
public:
    RawDeflate() {
        if (deflateInit2(&stream_, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    }
    ~RawDeflate() { deflateEnd(&stream_); }
    RawDeflate(const RawDeflate&) = delete;
    RawDeflate& operator=(const RawDeflate&) = delete;

    // Deflates input[dictionary, end) as if input[0, dictionary) had come before it in the
    // same stream; ends byte-aligned, or with the final block when last.
    void compress(const std::vector<char>& input, std::size_t dictionary, bool last, std::vector<char>& output) {
        deflateReset(&stream_);
        if (dictionary > 0)
            deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(dictionary));
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + dictionary));
        stream_.avail_in = static_cast<uInt>(input.size() - dictionary);
        // The sync flush's empty stored block is not in deflate's bound.
        output.resize(deflateBound(&stream_, stream_.avail_in) + 16);
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        std::size_t produced = 0;
        for (;;) {
            stream_.next_out = reinterpret_cast<Bytef*>(output.data() + produced);
            stream_.avail_out = static_cast<uInt>(output.size() - produced);
            const int result = deflate(&stream_, flush);  // cannot fail with a valid state and room to write
            produced = output.size() - stream_.avail_out;
            if (result == Z_STREAM_END || (!last && stream_.avail_out > 0)) break;
            output.resize(output.size() * 2);
        }
        output.resize(produced);
    }

private:
    z_stream stream_{};
};

ChunkKey keyOf(const std::vector<char>& input, std::size_t dictionary, bool last) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    // The same bytes primed with fewer of them compress otherwise.
    const std::array<unsigned char, 3> shape = {static_cast<unsigned char>(dictionary),
                                                static_cast<unsigned char>(dictionary >> 8),
                                                static_cast<unsigned char>(last)};
    crypto_generichash_update(&state, shape.data(), shape.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    ChunkKey key;
    crypto_generichash_final(&state, key.data(), key.size());
    return key;
}

}  // namespace

bool KnownChunks::assign(QByteArray stream, std::vector<ChunkRecord> records) {
    *this = {};
    std::map<ChunkKey, std::pair<qsizetype, qsizetype>> outputs;
    qsizetype at = static_cast<qsizetype>(kZlibHeader.size());
    for (const ChunkRecord& record : records) {
        if (record.outputBytes < 0 || record.outputBytes > stream.size() - at) return false;
        outputs.emplace(record.key, std::pair{at, static_cast<qsizetype>(record.outputBytes)});
        at += record.outputBytes;
    }
    if (at + 4 != stream.size()) return false;
    stream_ = std::move(stream);
    records_ = std::move(records);
    outputs_ = std::move(outputs);
    return true;
}

bool KnownChunks::copyOutput(const ChunkKey& key, std::vector<char>& output) const {
    const auto found = outputs_.find(key);
    if (found == outputs_.end()) return false;
    const char* begin = stream_.constData() + found->second.first;
    output.assign(begin, begin + found->second.second);
    return true;
}

struct ParallelDeflater::Chunk {
    std::vector<char> input;     // the last input bytes before the chunk, then the chunk's own
    std::size_t dictionary = 0;  // how many of input came before the chunk
    bool last = false;
    bool keyed = false;                   // its key is wanted
    const KnownChunks* known = nullptr;  // where its output may be already
    ChunkKey key{};
    std::vector<char> output;
    std::exception_ptr failure;  // what stopped its compression
    bool compressed = false;     // under the mutex
};

struct ParallelDeflater::Workers {
    explicit Workers(int count) : deflaters(count), ring(static_cast<std::size_t>(count) * kChunksPerWorker) {
        threads.reserve(count);
        try {
            for (RawDeflate& deflater : deflaters) threads.emplace_back([this, &deflater] { work(deflater); });
        } catch (...) {
            stop();  // the threads already started, when the system refuses one more
            throw;
        }
    }
    ~Workers() { stop(); }

    void stop() {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        queued.notify_all();
        for (std::thread& thread : threads) thread.join();
    }

    void work(RawDeflate& deflater) {
        std::unique_lock lock(mutex);
        for (;;) {
            queued.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            Chunk& chunk = *queue.front();
            queue.pop_front();
            lock.unlock();
            try {
                if (chunk.keyed) chunk.key = keyOf(chunk.input, chunk.dictionary, chunk.last);
                if (!chunk.known || !chunk.known->copyOutput(chunk.key, chunk.output))
                    deflater.compress(chunk.input, chunk.dictionary, chunk.last, chunk.output);
            } catch (...) {
                chunk.failure = std::current_exception();
            }
            lock.lock();
            chunk.compressed = true;
            compressed.notify_all();
        }
    }

    void submit(Chunk& chunk) {
        {
            const std::lock_guard lock(mutex);
            chunk.compressed = false;
            chunk.failure = nullptr;
            queue.push_back(&chunk);
        }
        queued.notify_one();
    }

    void waitFor(Chunk& chunk) {
        std::unique_lock lock(mutex);
        compressed.wait(lock, [&chunk] { return chunk.compressed; });
    }

    std::vector<RawDeflate> deflaters;
    std::vector<Chunk> ring;
    std::mutex mutex;
    std::condition_variable queued;      // a chunk waits for a worker, or the workers are to stop
    std::condition_variable compressed;  // a chunk's output is ready
    std::deque<Chunk*> queue;
    bool stopping = false;
    std::vector<std::thread> threads;  // last: they start once everything else is there
};

ParallelDeflater::ParallelDeflater(int workers) {
    // Picks the fastest BLAKE2b this processor runs for the chunks' keys; they are the same without it.
    static const int sodiumReady = sodium_init();
    static_cast<void>(sodiumReady);
    if (workers <= 0) workers = platform::usableProcessors();
    workers_ = std::make_unique<Workers>(workers);
}

ParallelDeflater::~ParallelDeflater() = default;

int ParallelDeflater::workerCount() const { return static_cast<int>(workers_->threads.size()); }

ParallelDeflater::Outcome ParallelDeflater::compress(QIODevice& in,
                                                     const std::function<bool(const char*, qint64)>& write,
                                                     const KnownChunks* known, std::vector<ChunkRecord>* records) {
    std::vector<Chunk>& ring = workers_->ring;
    Outcome outcome;
    std::size_t submitted = 0;
    std::size_t written = 0;
    bool writing = write(kZlibHeader.data(), kZlibHeader.size());
    std::exception_ptr failure;
    // The oldest chunk in flight, written once compressed; every chunk is waited for, also
    // after a failure, so that none is still being compressed when its slot is used again.
    const auto retireOldest = [&] {
        Chunk& oldest = ring[written++ % ring.size()];
        workers_->waitFor(oldest);
        if (oldest.failure && !failure) failure = oldest.failure;
        writing = writing && !failure && write(oldest.output.data(), static_cast<qint64>(oldest.output.size()));
        if (records) records->push_back({oldest.key, static_cast<qint64>(oldest.output.size())});
    };
    const auto retireAll = [&] {
        while (written < submitted) retireOldest();
    };

    std::vector<char> ahead(kChunkBytes);
    std::vector<char> window;  // the last bytes read, up to kWindowBytes
    uLong adler = adler32(0, nullptr, 0);
    qint64 got = in.read(ahead.data(), kChunkBytes);
    // Each chunk is handed over once the next read says whether it is the last one.
    while (got >= 0 && writing) {
        if (submitted - written == ring.size()) {
            retireOldest();
            if (!writing) break;
        }
        Chunk& chunk = ring[submitted % ring.size()];
        chunk.input = window;
        chunk.dictionary = window.size();
        chunk.input.insert(chunk.input.end(), ahead.begin(), ahead.begin() + got);
        adler = adler32(adler, reinterpret_cast<const Bytef*>(ahead.data()), static_cast<uInt>(got));
        outcome.bytesRead += got;
        window.assign(chunk.input.end() - static_cast<std::ptrdiff_t>(std::min(kWindowBytes, chunk.input.size())),
                      chunk.input.end());
        got = in.read(ahead.data(), kChunkBytes);
        chunk.last = got == 0;
        chunk.keyed = known || records;
        chunk.known = known;
        workers_->submit(chunk);
        ++submitted;
        if (chunk.last) break;
    }
    retireAll();
    if (failure) std::rethrow_exception(failure);
    if (got < 0) {
        outcome.readFailed = true;
        return outcome;
    }
    const std::array<char, 4> trailer = {char(adler >> 24), char(adler >> 16), char(adler >> 8), char(adler)};
    outcome.writeFailed = !(writing && write(trailer.data(), trailer.size()));
    return outcome;
}

}  // namespace zarnic
