#include "TablePack.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "CachedTable.h"
#include "FileIo.h"
#include "DbfFileScan.h"
#include "OperationCommit.h"

namespace zarnic::storage {

namespace {

// Finding the deleted rows reads the file; copying the live ones writes and flushes it,
// which takes several times longer: the share of a table's work each is given.
constexpr double kFindingShare = 0.1;

// The deleted records of a table file, in order, found by their flags, the largest numbers of
// the job's columns folded on the way; throws, changing nothing, when the records cannot be
// told apart.
std::vector<std::size_t> deletedRows(const DbfFileScan& scan, PackFileJob& job, const std::function<void(double)>& progress) {
    if (!scan.warnings().empty()) throw damagedTableError(scan.path(), scan.warnings());
    const auto length = static_cast<std::size_t>(scan.header().recordLength());
    std::vector<DbfField> numbers;
    try {
        numbers = numberFields(scan.header(), job.largestOf);
        job.largest.assign(numbers.size(), Value{});
    } catch (const StorageError&) {
        // Columns the table lacks: the pack goes on, without the numbers (largest stays empty).
    }
    std::vector<std::size_t> deleted;
    std::vector<std::string> problems;
    scan.forEachBlock([&](std::string_view records, std::size_t firstRow) {
        for (std::size_t at = 0; at < records.size(); at += length) {
            const char flag = records[at];
            if (flag == DbfTable::kDeletedFlag) deleted.push_back(firstRow + at / length);
            else if (flag != DbfTable::kLiveFlag)
                problems.push_back("row " + std::to_string(firstRow + at / length + 1) + ": unknown deletion flag");
        }
        if (!numbers.empty()) foldLargestNumbers(records, scan.header().recordLength(), numbers, job.largest);
        progress(static_cast<double>(firstRow + records.size() / length) / static_cast<double>(scan.rowCount()));
        return problems.empty();
    });
    if (!problems.empty()) throw damagedTableError(scan.path(), problems);
    return deleted;
}

// The scratch copy: the header with the new count, the runs of live records between the
// deleted ones copied as they are, the end mark; one sequential write, flushed once.
void writeLiveRecords(const DbfFileScan& scan, const std::vector<std::size_t>& deleted, PackFileJob& job,
                      const std::function<void(const std::string&)>& step, const std::function<void(double)>& progress) {
    const LocalDate today = LocalDate::today();
    const std::size_t rows = scan.rowCount();
    const auto length = static_cast<std::uint64_t>(scan.header().recordLength());
    const auto recordsAt = static_cast<std::uint64_t>(scan.header().headerLength());
    auto in = std::make_unique<fileio::SequentialReader>(scan.path());
    fileio::SequentialWriter out(job.scratch);
    out.write(scan.header().headerFor(rows - deleted.size(), today.year, today.month, today.day));
    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= deleted.size(); ++i) {
        const std::size_t runEnd = i < deleted.size() ? deleted[i] : rows;
        if (runEnd > runStart) out.copy(*in, recordsAt + runStart * length, (runEnd - runStart) * length);
        if (i == 0) step("pack writing " + job.name);
        progress(static_cast<double>(runEnd) / static_cast<double>(rows));
        runStart = runEnd + 1;
    }
    out.write(std::string(1, DbfTable::kEndOfFile));
    out.finish();
    if (fileio::kOpenFileMayBeReplaced) job.original = std::move(in);
}

void runJob(PackFileJob& job, const std::function<void(const std::string&)>& step,
            const std::function<void(double share)>& advanced) {
    try {
        const DbfFileScan scan(job.path);
        const std::vector<std::size_t> deleted = deletedRows(scan, job, [&](double s) { advanced(s * kFindingShare); });
        if (!deleted.empty()) {
            writeLiveRecords(scan, deleted, job, step, [&](double s) { advanced(kFindingShare + s * (1.0 - kFindingShare)); });
            job.written = true;
        }
    } catch (...) {
        job.failure = std::current_exception();
        job.largest.clear();
        job.original.reset();
        std::error_code ignored;
        std::filesystem::remove(fsPath(job.scratch), ignored);
    }
    advanced(1.0);
}

}  // namespace

void runPackFileJobs(std::vector<PackFileJob>& jobs, unsigned threads, const std::function<void(const std::string&)>& step,
                     const std::function<void(double share)>& progress) {
    if (jobs.empty()) {
        if (progress) progress(1.0);
        return;
    }
    std::vector<double> weights;  // a job's bytes; an empty file still costs its opening
    double total = 0;
    for (const PackFileJob& job : jobs) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(fsPath(job.path), ec);
        weights.push_back(1.0 + (ec ? 0.0 : static_cast<double>(size)));
        total += weights.back();
    }
    // The workers post how far each job got; the calling thread hears every post, in order.
    struct Advance {
        std::size_t job;
        double share;
    };
    std::vector<Advance> posted;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<std::size_t> next{0};
    std::size_t running = 0;
    // The largest first: the last table started is then a small one, and no thread is left
    // copying a large table alone at the end.
    std::vector<std::size_t> order(jobs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });
    const auto work = [&] {
        for (std::size_t n; (n = next++) < jobs.size();)
            runJob(jobs[order[n]], step, [&, i = order[n]](double share) {
                const std::lock_guard<std::mutex> hold(mutex);
                posted.push_back({i, share});
                changed.notify_one();
            });
        const std::lock_guard<std::mutex> hold(mutex);
        --running;
        changed.notify_one();
    };
    std::vector<std::thread> workers;
    for (std::size_t w = 0; w < std::min<std::size_t>(std::max(threads, 1u), jobs.size()); ++w) {
        const std::lock_guard<std::mutex> hold(mutex);
        ++running;
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            --running;  // the threads there are do the work
            break;
        }
    }
    if (workers.empty()) {
        running = 1;
        work();
    }

    std::vector<double> shares(jobs.size(), 0.0);
    std::vector<Advance> heard;
    std::exception_ptr progressFailure;  // the workers are waited for all the same
    std::unique_lock<std::mutex> hold(mutex);
    for (;;) {
        changed.wait(hold, [&] { return !posted.empty() || running == 0; });
        const bool last = running == 0;
        heard.swap(posted);
        hold.unlock();
        for (const Advance& advance : heard) {
            shares[advance.job] = advance.share;
            if (!progress || progressFailure) continue;
            double done = 0;
            for (std::size_t i = 0; i < jobs.size(); ++i) done += weights[i] * shares[i];
            try {
                progress(done / total);
            } catch (...) {
                progressFailure = std::current_exception();
            }
        }
        heard.clear();
        hold.lock();
        if (last && posted.empty()) break;
    }
    hold.unlock();
    for (std::thread& worker : workers) worker.join();
    if (progressFailure) {
        for (PackFileJob& job : jobs) {
            job.original.reset();
            std::error_code ignored;
            std::filesystem::remove(fsPath(job.scratch), ignored);
        }
        std::rethrow_exception(progressFailure);
    }
}

}  // namespace zarnic::storage
