#pragma once

// What every benchmark measures the same way: wall time and the process's
// memory as the kernel counts it.

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

namespace bench {

inline double SecondsSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

template <class Work> double Seconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return SecondsSince(start);
}

// A line of /proc/self/status in KiB: "VmRSS:" (memory now), "VmHWM:" (its
// peak); -1 where there is none (not Linux).
inline long StatusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t keyLength = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, keyLength, key) == 0) {
            return std::stol(line.substr(keyLength));
        }
    }
    return -1;
}

} // namespace bench
