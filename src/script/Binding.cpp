#include "script/Binding.h"

#include "core/Exception.h"
#include "script/ScriptHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace script {

namespace {
int CollectForeignOnly(lua_State* L);

struct Deferred {
    std::vector<std::pair<void*, void (*)(void*)>> releases;
};
Deferred& deferred() {
    static Deferred instance;
    return instance;
}

// The objects owned by boxes, so that those whose box is never finalized are still freed at the
// end. Entry 0 stays empty: a box holds 0 when it owns nothing.
struct OwnedObject {
    void* object;
    void (*release)(void*);
};
struct OwnedTable {
    std::vector<OwnedObject> entries{OwnedObject{nullptr, nullptr}};
    std::vector<std::uint32_t> vacant;
};
OwnedTable& owned() {
    static OwnedTable instance;
    return instance;
}

std::uint32_t EnterOwned(void* object, void (*release)(void*)) {
    OwnedTable& table = owned();
    if (table.vacant.empty()) {
        table.entries.push_back(OwnedObject{object, release});
        return static_cast<std::uint32_t>(table.entries.size() - 1);
    }
    const std::uint32_t slot = table.vacant.back();
    table.vacant.pop_back();
    table.entries[slot] = OwnedObject{object, release};
    return slot;
}

void LeaveOwned(Box* box) {
    if (box->ownedSlot == 0) return;
    OwnedTable& table = owned();
    table.entries[box->ownedSlot] = OwnedObject{nullptr, nullptr};
    table.vacant.push_back(box->ownedSlot);
    box->ownedSlot = 0;
}
} // namespace

void Adopt(Box* box) {
    box->borrowed = true;
    LeaveOwned(box);
}

void Disown(Box* box) {
    box->object = nullptr;
    LeaveOwned(box);
}

namespace {
// Set while CloseState closes the state: a script reaching the finalizer below through the debug
// library at any other time must not free objects that boxes still hold.
bool closing = false;
// Set by StopScripts.
bool scriptsStopped = false;

// Frees the objects of the boxes Lua never finalized; it runs as the last finalizer of the state,
// below any other binding call, so nothing holds their pointers. A release may run scripts (a
// stage's objects' Destroy handlers) that make boxes Lua will not finalize either: a few more
// rounds free those, and a script that keeps making more has the rest left to the process's end.
int ReleaseAtClose(lua_State*) {
    if (!closing) return 0;
    OwnedTable& table = owned();
    for (int round = 0; round < 8 && table.entries.size() > table.vacant.size() + 1; ++round) {
        auto entries = std::move(table.entries);
        table.entries.assign(1, OwnedObject{nullptr, nullptr});
        table.vacant.clear();
        for (const OwnedObject& entry : entries)
            if (entry.object) DeferRelease(entry.object, entry.release);
        FlushDeferred();
    }
    return 0;
}
} // namespace

void InstallReleaseAtClose(lua_State* L) {
    lua_newuserdata(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, TOVIK_FN(ReleaseAtClose));
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    luaL_ref(L, LUA_REGISTRYINDEX);
}

void CloseState(lua_State* L) {
    closing = true;
    lua_close(L);
    closing = false;
    FlushDeferred();
    scriptsStopped = false;
}

void StopScripts() {
    scriptsStopped = true;
}

bool ScriptsStopped() {
    return scriptsStopped;
}

void DeferRelease(void* object, void (*release)(void*)) {
    if (detail::callDepth == 0) {
        release(object);
        return;
    }
    deferred().releases.emplace_back(object, release);
    detail::releasesWaiting = true;
}

void FlushDeferred() {
    // A release may in principle queue more; run until none is left.
    while (!deferred().releases.empty()) {
        auto releases = std::move(deferred().releases);
        deferred().releases.clear();
        for (auto& [object, release] : releases)
            release(object);
    }
    detail::releasesWaiting = false;
}

int CallDepth() {
    return detail::callDepth;
}

void ReportExternalMemory(lua_State* L, std::size_t bytes) {
    // One collector step as large as if Lua itself had allocated the bytes.
    const std::size_t kilobytes = bytes / 1024;
    if (kilobytes > 0) lua_gc(L, LUA_GCSTEP, static_cast<int>(std::min<std::size_t>(kilobytes, 1 << 20)));
}

namespace {
// The registry key of the main thread.
const char mainThreadKey = 0;

struct MainCall {
    lua_State* caller;
    lua_CFunction function;
    int arguments;
};

// Runs on the main thread under lua_cpcall: the call, and its results moved to the caller.
int RunOnMainThread(lua_State* M) {
    const MainCall call = *static_cast<MainCall*>(lua_touserdata(M, 1));
    lua_settop(M, 0);
    if (!lua_checkstack(M, call.arguments + LUA_MINSTACK)) luaL_error(M, "stack overflow");
    lua_pushcfunction(M, call.function);
    lua_xmove(call.caller, M, call.arguments);
    lua_call(M, call.arguments, LUA_MULTRET);
    const int results = lua_gettop(M);
    if (!lua_checkstack(call.caller, results + LUA_MINSTACK)) luaL_error(M, "stack overflow");
    lua_xmove(M, call.caller, results);
    return 0;
}
} // namespace

void RememberMainThread(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&mainThreadKey));
    lua_pushthread(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

lua_State* MainThread(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&mainThreadKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    return main ? main : L;
}

namespace {
// An argument error raised on the main thread names no function ("bad argument #2 to '?' (...)"):
// it is said again as the caller's own call would have said it, replacing the error on top of L.
void RenameArgumentError(lua_State* L) {
    const char* text = lua_tostring(L, -1);
    int position = 0, length = 0;
    if (!text || std::sscanf(text, "bad argument #%d to '?' %n", &position, &length) != 1 || length == 0)
        return;
    lua_Debug caller{};
    if (!lua_getstack(L, 0, &caller) || !lua_getinfo(L, "n", &caller)) return;
    const char* name = caller.name ? caller.name : "?";
    const char* detail = text + length;
    if (caller.namewhat && std::strcmp(caller.namewhat, "method") == 0) {
        if (--position == 0) {
            lua_pushfstring(L, "calling '%s' on bad self %s", name, detail);
            lua_replace(L, -2);
            return;
        }
    }
    lua_pushfstring(L, "bad argument #%d to '%s' %s", position, name, detail);
    lua_replace(L, -2);
}
} // namespace

namespace detail {
int CallOnMainThread(lua_State* L, lua_CFunction function) {
    lua_State* M = MainThread(L);
    if (M == L) return function(L);
    MainCall call{L, function, lua_gettop(L)};
    const int top = lua_gettop(M);
    if (lua_cpcall(M, RunOnMainThread, &call) != 0) {
        // The error value goes back to the caller, to be raised there.
        lua_xmove(M, L, 1);
        lua_settop(M, top);
        RenameArgumentError(L);
        lua_error(L);
    }
    lua_settop(M, top);
    return lua_gettop(L);
}

void RunDeferred() {
    FlushDeferred();
}
} // namespace detail

namespace {
// The collector of classes whose boxes own nothing: a box of another class dressed in their
// metatable through the debug library is still freed by its own class's collector.
int CollectForeignOnly(lua_State* L) {
    return CollectForeignBox(L);
}
} // namespace

void RegisterClass(lua_State* L, const char* name, const luaL_Reg* methods, const luaL_Reg* statics) {
    if (methods) {
        luaL_newmetatable(L, name);
        luaL_register(L, nullptr, methods);
        lua_pushstring(L, name);
        lua_setfield(L, -2, "__name");
        lua_getfield(L, -1, "__gc");
        const bool collects = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!collects) {
            lua_pushcfunction(L, TOVIK_FN(CollectForeignOnly));
            lua_setfield(L, -2, "__gc");
        }
    }
    if (statics) {
        lua_newtable(L);
        luaL_register(L, nullptr, statics);
        lua_setglobal(L, name);
    }
}

namespace {
// Pushes a new box with the given life; `name` is the stack position of the class name as a Lua
// string, or 0 to push it from `className`.
void PushNewBox(lua_State* L, void* object, bool borrowed, const char* className, bool hasLife,
                std::uint32_t lifeIndex, std::uint32_t lifeGeneration, int name, void (*release)(void*)) {
    // lua_newuserdata raises Lua's own memory error when it has no memory left.
    auto* box = static_cast<Box*>(lua_newuserdata(L, sizeof(Box)));
    box->className = className;
    box->object = object;
    box->borrowed = borrowed;
    box->hasLife = hasLife;
    box->lifeIndex = lifeIndex;
    box->lifeGeneration = lifeGeneration;
    // Entered only once the box exists: when it cannot be made, the caller still owns the object.
    box->ownedSlot = !borrowed && object && release ? EnterOwned(object, release) : 0;
    // The same registry read as luaL_getmetatable, without hashing the name again.
    if (name != 0) {
        lua_pushvalue(L, name);
        lua_gettable(L, LUA_REGISTRYINDEX);
    } else {
        luaL_getmetatable(L, className);
    }
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
}
} // namespace

void PushBox(lua_State* L, void* object, bool borrowed, const char* className, const Lifeline* life,
             void (*release)(void*)) {
    // The lifeline is read before the allocation: a collection step it starts may free the
    // object, and the box then records the life that has just ended.
    PushNewBox(L, object, borrowed, className, life != nullptr, life ? life->Index() : 0,
               life ? life->Generation() : 0, 0, release);
}

void PushBoxGuardedLike(lua_State* L, void* object, bool borrowed, const char* className, const Box& guard,
                        int name) {
    PushNewBox(L, object, borrowed, className, guard.hasLife, guard.lifeIndex, guard.lifeGeneration, name,
               nullptr);
}

namespace detail {
bool SameClass(const char* made, const char* asked) {
    return std::strcmp(made, asked) == 0;
}

void CheckNull(lua_State* L, int position, const char* className, bool allowNull) {
    if (!allowNull)
        luaL_error(L, "at position %d in stack: expected valid %s, got null", position, className);
}

void RaiseNotBox(lua_State* L, int position, const char* className) {
    luaL_typerror(L, position, className);
    __builtin_unreachable(); // luaL_typerror does not return
}
} // namespace detail

int CollectForeignBox(lua_State* L) {
    // A box whose metatable was swapped through the debug library still owns its object.
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) != sizeof(Box)) return 0;
    const auto* box = static_cast<const Box*>(lua_touserdata(L, 1));
    luaL_getmetatable(L, box->className);
    if (!lua_istable(L, -1)) return 0;
    lua_getfield(L, -1, "__gc");
    // The own class's collector accepts the box, so this never comes back here; a class whose
    // boxes own nothing has this very function as its collector, and there is nothing to free.
    if (lua_isfunction(L, -1) && lua_tocfunction(L, -1) != TOVIK_FN(CollectForeignOnly) &&
        ToBox(L, 1, box->className)) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 0);
    }
    return 0;
}

bool IsClass(lua_State* L, int position, const char* className) {
    // A box answers by the class it was made for (no registry lookup); any other value by its
    // metatable.
    if (lua_type(L, position) == LUA_TUSERDATA && lua_objlen(L, position) == sizeof(Box))
        return ToBox(L, position, className) != nullptr;
    if (!lua_getmetatable(L, position)) return false;
    luaL_getmetatable(L, className);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

bool PushMetatableEntry(lua_State* L) {
    if (!lua_getmetatable(L, 1)) return false;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 2);
        return false;
    }
    lua_remove(L, -2);
    return true;
}

int MethodIndex(lua_State* L) {
    luaL_checklstring(L, 2, nullptr);
    if (PushMetatableEntry(L)) return 1;
    RaiseInvalidKey(L);
}

void RaiseInvalidKey(lua_State* L, const char* format) {
    luaL_error(L, format, lua_tostring(L, 2));
    __builtin_unreachable(); // luaL_error does not return
}

void RaiseShort(lua_State* L, const Exception& error) {
    luaL_error(L, "%s (%s)", error.Message().c_str(), error.Reason().c_str());
    __builtin_unreachable();
}

namespace detail {
std::string FailureText(const std::exception& error) {
    std::string text = error.what();
    if (const auto* failure = dynamic_cast<const Exception*>(&error))
        CarryTraceback(text, failure->Traceback());
    return text;
}

void RaiseText(lua_State* L, const std::string& text) {
    luaL_error(L, "%s", text.c_str());
    __builtin_unreachable();
}
} // namespace detail

} // namespace script
