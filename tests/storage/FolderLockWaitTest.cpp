// The waits of the folder's locks for another program: a wait of more than a moment is
// reported through the program's wait notice, with what it waits for, until it ends - when
// the lock is had or when the wait gives up, with the clerk's words for why.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "storage/FolderLock.h"
#include "storage/StorageError.h"
#include "storage/WaitNotice.h"
#include "support/TestFolder.h"

using namespace std::chrono_literals;
using zarnic::storage::FolderLock;
using zarnic::storage::StorageError;

namespace {

// Keeps what the waiting code reports so that it can be checked afterwards. It has no lock of its
// own; the tests look at it only once the wait has returned or thrown.
struct RecordedNotice : zarnic::storage::WaitNotice {
    // Counted from the making of the fixture, a little before the wait starts, so beganAfter may
    // be slightly longer than the wait had really lasted.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::vector<std::string> began;
    std::chrono::steady_clock::duration beganAfter{};
    std::vector<double> shares;
    int ended = 0;

    void waitBegan(const std::string& what) override {
        began.push_back(what);
        beganAfter = std::chrono::steady_clock::now() - start;
    }
    void stillWaiting(double share) override { shares.push_back(share); }
    void waitEnded() override { ++ended; }
};

// What one case holds in another connection, and what the waiting one then wants.
struct LockCase {
    const char* name;
    // Plain function pointers are enough because the lambdas in kCases capture nothing; each gets
    // the connection it acts on as its argument.
    void (*hold)(FolderLock& other);
    void (*release)(FolderLock& other);
    void (*wait)(FolderLock& waiter);
    const char* waitingText;
};

const LockCase kCases[] = {
    {"folder lock", [](FolderLock& o) { o.lock(FolderLock::Mode::Exclusive); }, [](FolderLock& o) { o.unlock(); },
     [](FolderLock& w) { w.lock(FolderLock::Mode::Shared); }, "Astept eliberarea dosarului de date..."},
    {"table packed elsewhere",
     [](FolderLock& o) {
         o.useTable("cereri.dbf");
         // The assertion can stand here because the lambda returns void. If it fails it leaves
         // only the lambda, and the test that called it goes on.
         ASSERT_TRUE(o.tryUseTableExclusively("cereri.dbf"));
     },
     [](FolderLock& o) { o.releaseTable("cereri.dbf"); }, [](FolderLock& w) { w.useTable("cereri.dbf"); },
     "Astept eliberarea tabelei cereri.dbf..."},
};

class FolderLockWaitTest : public ::testing::TestWithParam<LockCase> {
protected:
    // The order of the members matters. The folder must exist before the two locks open it, and
    // the notice before it is installed; destruction runs the other way, so neither is gone while
    // still in use.
    zarnic::testing::TestFolder folder;
    FolderLock other{folder.path()};
    FolderLock waiter{folder.path()};
    RecordedNotice notice;
    zarnic::storage::InstalledWaitNotice installed{notice};
};

}  // namespace

TEST_P(FolderLockWaitTest, AWaitOfMoreThanASecondIsReportedUntilTheLockIsHad) {
    GetParam().hold(other);
    // The release has to come from a second thread, since this one is blocked in the wait. 1600 ms
    // lies well past the second after which a wait is reported.
    std::thread releaseLater([&] {
        std::this_thread::sleep_for(1600ms);
        GetParam().release(other);
    });
    GetParam().wait(waiter);
    // Joined before the checks, so the thread is done with the fixture by the time the test ends.
    releaseLater.join();
    EXPECT_EQ(notice.began, std::vector<std::string>{GetParam().waitingText});
    EXPECT_GE(notice.beganAfter, 1s);
    ASSERT_FALSE(notice.shares.empty());
    EXPECT_LE(notice.shares.back(), 1.0);
    EXPECT_EQ(notice.ended, 1);
}

TEST_P(FolderLockWaitTest, AShortWaitIsNotReported) {
    GetParam().hold(other);
    std::thread releaseSoon([&] {
        std::this_thread::sleep_for(200ms);
        GetParam().release(other);
    });
    GetParam().wait(waiter);
    releaseSoon.join();
    EXPECT_TRUE(notice.began.empty());
    EXPECT_EQ(notice.ended, 0);
}

TEST_P(FolderLockWaitTest, AWaitThatGivesUpEndsItsNoticeAndSaysWhatToDo) {
    GetParam().hold(other);
    // Longer than the second before a notice and with no release at all, so the wait is first
    // reported and then given up.
    waiter.setTimeout(1300ms);
    try {
        GetParam().wait(waiter);
        FAIL() << "the lock was had";
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.clerkText()).find("este folosit"), std::string::npos) << e.clerkText();
        EXPECT_NE(std::string(e.clerkText()).find("Incercati din nou peste cateva momente."), std::string::npos);
        EXPECT_FALSE(e.detail().empty());
    }
    // Leaving by exception must still close the notice: one beginning, one end.
    EXPECT_EQ(notice.began.size(), 1u);
    EXPECT_EQ(notice.ended, 1);
}

INSTANTIATE_TEST_SUITE_P(Locks, FolderLockWaitTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "folder lock" becomes "folder_lock".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

TEST(FolderLockGiveUpTest, TheFolderHeldMessageNamesTheFolder) {
    zarnic::testing::TestFolder folder;
    FolderLock other(folder.path());
    other.lock(FolderLock::Mode::Exclusive);
    FolderLock waiter(folder.path());
    // Well under a second: this test is about the text of the error, not about the notice.
    waiter.setTimeout(100ms);
    try {
        waiter.lock(FolderLock::Mode::Exclusive);
        FAIL() << "the lock was had";
    } catch (const StorageError& e) {
        EXPECT_EQ(e.clerkText(), "Dosarul de date este folosit de alt calculator (" + waiter.folder() +
                                     "). Incercati din nou peste cateva momente.");
    }
}
