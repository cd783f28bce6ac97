#pragma once

#include <benchmark/benchmark.h>

#include <functional>

// Operations that write, timed against the very statements they ran
// (recorded from our connection, values in place) and replayed through the
// raw engine in the same iteration on the same data. Times are wall-clock,
// since a commit waits for the disk.

// The raw engine commits the way our connection does, and knows the SQL
// functions our statements use.
void matchDurability();

// Per iteration: setup (not timed), our call (recorded), between (not timed:
// puts back what the replay needs), the replay, after (not timed).
struct RecordedRun {
    std::function<void(int)> setup = [](int) {};
    std::function<void(int)> ours;
    std::function<void(int)> between = [](int) {};
    std::function<void(int)> after = [](int) {};
};

// Reports per call: the manual iteration time (ours), statements, raw_us and
// ratio (ours over the replay).
void measureAgainstReplay(benchmark::State& state, const RecordedRun& run);
