// What `--profile` costs a frame: the frame loop marks seven parts a frame. Off, each mark is a
// test of a null pointer; on, a read of the steady clock and an addition.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>

#include "core/RunProfile.h"
#include "script/ScriptSampler.h"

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

// A script loop with and without the sampling hook of --profile (and of the F10 overlay while it
// shows; hidden, the overlay takes the hook off, as in the loop without it).
void ScriptLoop(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    if (state.range(0)) script::StartSampling(L);
    luaL_loadstring(L, "local t = {} for i = 1, 100000 do t[i % 64] = (t[i % 64] or 0) + i end");
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_call(L, 0, 0);
    }
    lua_close(L);
}
BENCHMARK(ScriptLoop)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
