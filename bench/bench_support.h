#pragma once

// What every benchmark measures the same way: wall time and the process's
// memory as the kernel counts it.

#include "model/grid.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// The column of a feed of gen_feed.py whose header is `header` (with the
// number the load appended); ends the program when there is none.
inline int ColumnOf(const tabulon::Grid& table, const char* header)
{
    for (int c = 0; c < table.ColCount(); ++c) {
        if (table.Cells(c, 0).startsWith(QString::fromUtf8(header) + u" (")) {
            return c;
        }
    }
    std::fprintf(stderr, "no column %s: not a feed of gen_feed.py\n", header);
    std::exit(2);
}

} // namespace bench
