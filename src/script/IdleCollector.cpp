#include "script/IdleCollector.h"

#include "script/Binding.h"

namespace script {

namespace {
double Kilobytes(lua_State* L) {
    return lua_gc(L, LUA_GCCOUNT, 0) + lua_gc(L, LUA_GCCOUNTB, 0) / 1024.0;
}

// The pause the game set (collectgarbage("setpause")): Lua has no query, so set and put back.
int Pause(lua_State* L) {
    const int pause = lua_gc(L, LUA_GCSETPAUSE, 200);
    lua_gc(L, LUA_GCSETPAUSE, pause);
    return pause;
}

IdleCollector* Self(lua_State* L) {
    return static_cast<IdleCollector*>(lua_touserdata(L, lua_upvalueindex(1)));
}
} // namespace

// The standard collectgarbage, option for option; besides, it notes whether the game left the
// collector stopped (a step, a full collection or a restart sets it going again).
int IdleCollector::CollectGarbage(lua_State* L) {
    static const char* const options[] = {"stop", "restart",  "collect",    "count",
                                          "step", "setpause", "setstepmul", nullptr};
    static const int what[] = {LUA_GCSTOP, LUA_GCRESTART,  LUA_GCCOLLECT,   LUA_GCCOUNT,
                               LUA_GCSTEP, LUA_GCSETPAUSE, LUA_GCSETSTEPMUL};
    IdleCollector* self = Self(L);
    const int option = what[luaL_checkoption(L, 1, "collect", options)];
    const int argument = luaL_optint(L, 2, 0);
    const int result = lua_gc(L, option, argument);
    if (option == LUA_GCSTOP) self->stopped = true;
    if (option == LUA_GCRESTART || option == LUA_GCCOLLECT || option == LUA_GCSTEP) self->stopped = false;
    switch (option) {
    case LUA_GCCOUNT:
        lua_pushnumber(L, result + static_cast<lua_Number>(lua_gc(L, LUA_GCCOUNTB, 0)) / 1024);
        return 1;
    case LUA_GCSTEP:
        lua_pushboolean(L, result);
        return 1;
    default:
        lua_pushnumber(L, result);
        return 1;
    }
}

int IdleCollector::OnCycleEnd(lua_State* L) {
    IdleCollector* self = Self(L);
    self->NoteCycleEnd(L);
    self->LeaveSentinel(L);
    return 0;
}

void IdleCollector::NoteCycleEnd(lua_State* L) {
    cycleEnded = true;
    kilobytesAtCycleEnd = Kilobytes(L);
}

// An unreachable userdata: the collector finalizes it at the end of the cycle that finds it.
void IdleCollector::LeaveSentinel(lua_State* L) {
    lua_newuserdata(L, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, sentinelMetatable);
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

void IdleCollector::Install(lua_State* L) {
    lua_newtable(L);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, TOVIK_FN(OnCycleEnd), 1);
    lua_setfield(L, -2, "__gc");
    sentinelMetatable = luaL_ref(L, LUA_REGISTRYINDEX);
    LeaveSentinel(L);

    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, TOVIK_FN(CollectGarbage), 1);
    lua_setglobal(L, "collectgarbage");
}

int IdleCollector::Run(lua_State* L, const std::function<bool()>& due, int sliceKilobytes) {
    if (stopped) return 0;
    if (cycleEnded) {
        // Lua starts the next cycle once memory reaches pause percent of what the last one left.
        if (Kilobytes(L) * 100 < kilobytesAtCycleEnd * Pause(L)) return 0;
        cycleEnded = false;
    }
    int steps = 0;
    while (!due()) {
        ++steps;
        if (lua_gc(L, LUA_GCSTEP, sliceKilobytes) == 1) {
            NoteCycleEnd(L);
            break;
        }
    }
    return steps;
}

} // namespace script
