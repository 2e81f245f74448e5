/*
 * Helpers the benchmarks share for the process's memory, elapsed seconds and pass or fail labels.
 */
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace tarn::bench {

using Clock = std::chrono::steady_clock;

// The memory the process holds now, in MB.
inline double residentMb() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    // The second field of statm counts resident pages, so it is scaled by the page size; a missing
    // or short file gives 0.
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline const char* verdict(bool pass) {
    return pass ? "PASS" : "FAIL";
}

}  // namespace tarn::bench
