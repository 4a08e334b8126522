// WaitNotice: how a wait for another program - a lock it holds, a conversion it runs - tells
// the person at the screen that this program has not stopped and what it waits for.
//
// The waiting code shows no window. It marks each wait with a Waiting object and calls its
// tick() between attempts; once the wait has lasted kWaitNoticeDelay, the notice the program
// installed hears that it began, then hears it go on at every tick, and hears it end when the
// Waiting object goes, whichever way the wait ended. Short waits, the usual ones, are never
// reported. A program without a notice (the command line, the engine's tests) waits silently.
// Waits may happen on any thread; the notice decides which it can show.
#pragma once

#include <chrono>
#include <string>

namespace zarnic::storage {

inline constexpr std::chrono::milliseconds kWaitNoticeDelay{1000};

class WaitNotice {
public:
    virtual ~WaitNotice() = default;
    // what: the clerk's one-line text, "Astept ...".
    virtual void waitBegan(const std::string& what) = 0;
    // share: how much of the longest time the wait may take has gone (0 to 1).
    virtual void stillWaiting(double share) = 0;
    virtual void waitEnded() = 0;
};

// The program's notice while the object lives (not owned); the one before it afterwards.
class InstalledWaitNotice {
public:
    explicit InstalledWaitNotice(WaitNotice& notice);
    ~InstalledWaitNotice();
    InstalledWaitNotice(const InstalledWaitNotice&) = delete;
    InstalledWaitNotice& operator=(const InstalledWaitNotice&) = delete;

private:
    WaitNotice* previous_;
};

// One wait, from its start to the object's end; longest: when the waiting code gives up.
class Waiting {
public:
    Waiting(std::string what, std::chrono::milliseconds longest);
    ~Waiting();
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

    void tick();

private:
    std::string what_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::milliseconds longest_;
    WaitNotice* reported_ = nullptr;  // the notice told of this wait, once it was
};

}  // namespace zarnic::storage
