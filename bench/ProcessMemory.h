// The benchmark process's own resident memory, as Linux reports it in /proc/self/status.
#pragma once

#include <fstream>
#include <string>

namespace zarnic::bench {

// A "Vm..." line of /proc/self/status in KiB; -1 when there is none.
inline long statusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// The peak resident memory (VmHWM), and the current one (VmRSS).
inline long peakKiB() { return statusKiB("VmHWM"); }
inline long residentKiB() { return statusKiB("VmRSS"); }
// Makes the peak the current resident memory, so that the next peak is that of what follows.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace zarnic::bench
