#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

/// @brief Tiny timing helpers shared by the benchmark executables.
namespace Bench {

/// Keeps a result alive so the optimiser cannot drop the work producing it.
template<typename T>
inline void keep(const T &value)
{
    asm volatile("" : : "m"(value) : "memory");
}

/// Runs @p fn @p loops times, @p runs times over, and prints the median time
/// per call (steady clock). Returns that median in nanoseconds.
template<typename Fn>
double measure(const char *label, long loops, Fn &&fn, int runs = 7)
{
    using clock = std::chrono::steady_clock;
    for (long i = 0; i < loops / 10 + 1; ++i) // warm-up
        fn();
    std::vector<double> perCall;
    perCall.reserve(std::size_t(runs));
    for (int r = 0; r < runs; ++r) {
        const auto t0 = clock::now();
        for (long i = 0; i < loops; ++i)
            fn();
        const auto t1 = clock::now();
        perCall.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / double(loops));
    }
    std::sort(perCall.begin(), perCall.end());
    const double median = perCall[perCall.size() / 2];
    if (median >= 1000.0)
        std::printf("%-48s %10.3f us/call  (median of %d runs x %ld calls)\n", label, median / 1000.0, runs, loops);
    else
        std::printf("%-48s %10.1f ns/call  (median of %d runs x %ld calls)\n", label, median, runs, loops);
    std::fflush(stdout);
    return median;
}

} // namespace Bench
