/*
 * Keeps one process-wide pointer to the current notice, which a wait reads on its first tick past
 * the delay and then reports to until it is destroyed.
 */
#include "WaitNotice.h"

#include <algorithm>
#include <atomic>

namespace zarnic::storage {

namespace {

std::atomic<WaitNotice*> installed{nullptr};

}  // namespace

InstalledWaitNotice::InstalledWaitNotice(WaitNotice& notice) : previous_(installed.exchange(&notice)) {}

InstalledWaitNotice::~InstalledWaitNotice() { installed = previous_; }

Waiting::Waiting(std::string what, std::chrono::milliseconds longest)
    : what_(std::move(what)), start_(std::chrono::steady_clock::now()), longest_(longest) {}

Waiting::~Waiting() {
    if (reported_) reported_->waitEnded();
}

void Waiting::tick() {
    const auto waited = std::chrono::steady_clock::now() - start_;
    if (!reported_) {
        if (waited < kWaitNoticeDelay) return;
        // Held for the rest of the wait, so its beginning, progress and end all reach the same
        // notice even if another is installed meanwhile.
        reported_ = installed.load();
        if (!reported_) return;
        reported_->waitBegan(what_);
    }
    // With a longest of 10 s, 2.5 s waited gives 0.25; a longest of zero counts as fully used.
    const double share = longest_.count() > 0 ? std::chrono::duration<double>(waited) / longest_ : 1.0;
    reported_->stillWaiting(std::clamp(share, 0.0, 1.0));
}

}  // namespace zarnic::storage
