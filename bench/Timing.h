// The benchmarks' one way of turning repeated runs into a figure.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace zarnic::bench {

// The middle value, or the mean of the two middle ones for an even count.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median wall-clock time of `runs` runs of work, in milliseconds.
inline double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return median(times);
}

}  // namespace zarnic::bench
