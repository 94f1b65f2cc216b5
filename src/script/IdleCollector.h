// Lua's incremental collector run in the time a frame leaves before the next tick, so a cycle's
// work is spread over idle waits instead of landing in one long frame.
#pragma once
#include <lua.hpp>

#include <functional>

namespace script {

class IdleCollector {
  public:
    // Replaces the global collectgarbage with one that behaves the same and tells this collector
    // when a game stops or restarts the collector, and leaves a sentinel whose finalizer marks
    // the end of every cycle. The collector must outlive the state.
    void Install(lua_State* L);

    // Runs collector steps of `sliceKilobytes` until `due` says the next frame is due, a cycle
    // ends, or the game has stopped the collector. After a cycle's end nothing runs until memory
    // has grown as far as the game's pause says the next cycle starts. Returns the steps run.
    // A finalizer's error propagates as a Lua error: call it under lua_cpcall.
    int Run(lua_State* L, const std::function<bool()>& due, int sliceKilobytes = defaultSliceKilobytes);

    static constexpr int defaultSliceKilobytes = 16;

  private:
    static int CollectGarbage(lua_State* L);
    static int OnCycleEnd(lua_State* L);
    void LeaveSentinel(lua_State* L);
    void NoteCycleEnd(lua_State* L);

    bool stopped = false;
    bool cycleEnded = false;
    double kilobytesAtCycleEnd = 0;
    int sentinelMetatable = LUA_NOREF;
};

} // namespace script
