// What `--profile` costs a frame: the frame loop marks seven parts a frame. Off, each mark is a
// test of a null pointer; on, a read of the steady clock and an addition.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/RunProfile.h"

namespace {

void MarkFrame(RunProfile* profile) {
    for (int part = 0; part < RunProfile::partCount; ++part)
        if (profile) profile->Mark(static_cast<RunProfile::Part>(part));
}

void ProfileOff(benchmark::State& state) {
    RunProfile* profile = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile);
        MarkFrame(profile);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ProfileOff);

void ProfileOn(benchmark::State& state) {
    auto owned = std::make_unique<RunProfile>();
    RunProfile* profile = owned.get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile);
        MarkFrame(profile);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ProfileOn);

} // namespace

BENCHMARK_MAIN();
