#pragma once
// Paired timing: our code and its library counterpart run one after the other in every round of a
// benchmark (which of them goes first alternates round by round), so both see the same machine load. Each
// round gives one ratio, ours over theirs; the medians say more than the means on a shared machine.
//
// Reported counters: "ratio" (median of the rounds' ratios), "ratio_min", "ratio_max", "ours_us" and
// "theirs_us" (median times of one run), "rounds". The benchmark's own time is ours (manual time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

inline double medianOf(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// `ours` and `theirs` are callables doing one whole run each (their results dropped inside them).
template <typename Ours, typename Theirs>
void runPaired(benchmark::State& state, Ours&& ours, Theirs&& theirs) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios, oursTimes, theirsTimes;
    auto time = [](auto& run) {
        const auto start = Clock::now();
        run();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    bool oursFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (oursFirst) {
            a = time(ours);
            b = time(theirs);
        } else {
            b = time(theirs);
            a = time(ours);
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(a);
        oursTimes.push_back(a);
        theirsTimes.push_back(b);
        ratios.push_back(b > 0 ? a / b : 0.0);
    }
    if (ratios.empty()) return;
    state.counters["ratio"] = medianOf(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["ours_us"] = medianOf(oursTimes) * 1e6;
    state.counters["theirs_us"] = medianOf(theirsTimes) * 1e6;
    state.counters["rounds"] = static_cast<double>(ratios.size());
}

}  // namespace bench
