// The binding runtime every script class is built on: boxes, class registration, receiver and
// argument checks, and the one wrapper through which every Lua-called function runs.
//
// Binding calls. Any Lua API call that can allocate (converting a number to a string, pushing a
// string, creating a table or userdata) can run a collection step, and with it finalizers and
// arbitrary script code; so can any access that may reach a metamethod. That code may collect or
// free any object, including the receiver of the running call. Two rules keep a binding safe:
// - The runtime counts the binding calls in progress (every function goes through TOVIK_FN). A
//   finalizer, or a script calling __gc by hand, ends the object's lifeline at once (its boxes
//   read as null from then on) but the object is deleted only when the outermost binding call
//   returns, so a pointer fetched with CheckBox stays valid memory until the call ends.
// - This does not cover engine data freed by other means (an entry erased from a map, a string
//   replaced, a node replaced in a tree): never hold a pointer, reference or iterator into engine
//   data across such a Lua call. Read the arguments first, fetch the object, do the engine work,
//   copy the results into locals, then push. Walk only a real Lua table (lua_type == LUA_TTABLE)
//   as a table, and read metatable fields raw.
//
// The main thread. A script may call any function from inside a coroutine, and the coroutine may
// be collected while what it made lives on, or sit suspended while another thread runs. So
// anything the engine keeps for later calls into scripts (a stage, its object manager, objects
// and shaders, screens, dialogs' click functions) keeps the main thread (MainThread), never the
// caller's, and works on the main thread's stack only. A binding that makes such an object or
// drives one is registered with TOVIK_MAIN_FN: called from a coroutine, it runs on the main
// thread in protected mode with its arguments moved there, and its results or its error come
// back to the caller. The host calls RememberMainThread when it creates the state.
#pragma once
#include <lua.hpp>

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "core/Exception.h"
#include "core/Lifeline.h"

namespace script {

// A full userdata holding a reference to an engine object. `life` says whether the object is
// still there: a box whose lifeline has ended behaves exactly like a box holding null.
struct Box {
    const char* className; // the class the box was made for; a static string
    void* object;
    bool borrowed;
    bool hasLife;
    std::uint32_t lifeIndex;
    std::uint32_t lifeGeneration;
    std::uint32_t ownedSlot = 0; // the entry in the table of script-owned objects; 0 for none
};

// Deletes a T: the release of a script-owned object.
template <class T> void DeleteObject(void* object) {
    delete static_cast<T*>(object);
}

// Methods and statics are luaL_Reg lists ending in {nullptr, nullptr}; either may be null.
// With methods, leaves the class metatable on the stack.
void RegisterClass(lua_State* L, const char* name, const luaL_Reg* methods, const luaL_Reg* statics);

// Pushes a new box. `life` is the lifeline that guards the object (the object's own, or that
// of the container that owns it); null for an object that lives as long as its box. A box that
// owns its object (not borrowed) names the `release` that deletes it: the object is entered in
// the table of script-owned objects until its box is collected or hands it over (Adopt).
void PushBox(lua_State* L, void* object, bool borrowed, const char* className, const Lifeline* life,
             void (*release)(void*) = nullptr);

// Pushes a new box guarded by the same lifeline as `guard`: for an object inside a container that
// was itself reached through `guard` (a table node inside a tree, say). A loop that pushes many
// boxes of one class may pass the stack position of the class name pushed as a Lua string.
void PushBoxGuardedLike(lua_State* L, void* object, bool borrowed, const char* className, const Box& guard,
                        int name = 0);

// The common case: an object that carries its own `lifeline` member.
template <class T> void PushObject(lua_State* L, T* object, bool borrowed, const char* className) {
    PushBox(L, object, borrowed, className, object ? &object->lifeline : nullptr, &DeleteObject<T>);
}

// The engine takes over the object of a box that owned it: the box no longer frees it.
void Adopt(Box* box);

// Leaves the object of an owned box to the caller, which frees it now or later: the collector.
void Disown(Box* box);

// Lua drops a finalizer that would run past its C call limit (the object then stays unreachable
// for the rest of the run) and never finalizes a box made while the state closes. So that their
// objects are still freed, and while the state can still run what their destructors call, the
// host calls InstallReleaseAtClose right after creating its Lua state (its finalizer, the oldest,
// is the last one lua_close runs) and closes the state with CloseState.
void InstallReleaseAtClose(lua_State* L);
void CloseState(lua_State* L);

namespace detail {
bool SameClass(const char* made, const char* asked);
[[noreturn]] void RaiseNotBox(lua_State* L, int position, const char* className);
// Raises the null error for a stale box unless null is allowed.
void CheckNull(lua_State* L, int position, const char* className, bool allowNull);
} // namespace detail

// The box at `position` when it is a genuine box made for `className`, else null. The metatable
// alone does not prove it: the debug library can give any userdata any metatable. Inline, like
// the two below: every property read of every box passes here.
inline Box* ToBox(lua_State* L, int position, const char* className) {
    // Only full and light userdata have an address, and a light one has no size.
    auto* box = static_cast<Box*>(lua_touserdata(L, position));
    if (!box || lua_objlen(L, position) != sizeof(Box)) return nullptr;
    // Class names are static strings, usually the very same one: the pointers decide first.
    return box->className == className || detail::SameClass(box->className, className) ? box : nullptr;
}

// The box at `position`, which must be a box of `className` (standard argument error otherwise).
inline Box* CheckBoxRaw(lua_State* L, int position, const char* className) {
    // The class a box was made for decides, not its metatable: that is both safe against a
    // metatable swapped by the debug library and cheaper than a registry lookup per argument.
    Box* box = ToBox(L, position, className);
    if (!box) detail::RaiseNotBox(L, position, className);
    return box;
}

// True when the box's object is gone or null.
inline bool IsStale(const Box* box) {
    return box->object == nullptr ||
           (box->hasLife && !Lifeline::IsAlive(box->lifeIndex, box->lifeGeneration));
}

// Fetches the object of the box at `position`; a null or dead object raises
// "at position %d in stack: expected valid %s, got null" unless allowed, and then returns null.
// Inline with the rare path out of line: the receiver of every property read passes here.
template <class T>
[[gnu::always_inline]] inline T* CheckBox(lua_State* L, int position, const char* className,
                                          bool allowNull = false) {
    Box* box = CheckBoxRaw(L, position, className);
    if (IsStale(box)) [[unlikely]] {
        detail::CheckNull(L, position, className, allowNull);
        return nullptr;
    }
    return static_cast<T*>(box->object);
}

// The string at `position` (numbers converted), embedded zero bytes kept; the standard argument
// error otherwise.
inline std::string CheckString(lua_State* L, int position) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, position, &length);
    return std::string(text, length);
}

// The integer at `position` as a 32-bit int (the standard argument error when not a number).
inline int CheckInt(lua_State* L, int position) {
    return static_cast<int>(luaL_checkinteger(L, position));
}

// True when the value at `position` carries the class metatable of `className`. Raises nothing.
bool IsClass(lua_State* L, int position, const char* className);

// The ready-made __index of classes with methods but no properties.
int MethodIndex(lua_State* L);

// Looks key (at 2) up in the metatable of the value at 1 and pushes it; false when absent.
bool PushMetatableEntry(lua_State* L);

// The key at 2 of an __index or __newindex call as a string (numbers converted in place); the
// standard argument error for anything else.
inline const char* CheckKey(lua_State* L) {
    const char* key = lua_tolstring(L, 2, nullptr);
    return key ? key : luaL_checklstring(L, 2, nullptr);
}

// The same key with its length, for keys compared with embedded zero bytes counted.
inline std::string_view CheckKeyView(lua_State* L) {
    size_t length = 0;
    const char* key = lua_tolstring(L, 2, &length);
    if (!key) key = luaL_checklstring(L, 2, &length);
    return {key, length};
}

// The look-up of PushMetatableEntry for an __index that returns one value: true with the entry
// on top; false when absent, leaving the metatable and the nil above the key, or nothing when
// the value has no metatable (the caller pushes its own result and returns it). Saves the
// clean-up on the path every property read takes.
inline bool FindInMetatable(lua_State* L) {
    if (!lua_getmetatable(L, 1)) return false;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return lua_type(L, -1) != LUA_TNIL;
}

// Raises "%s is an invalid index" (or the class's own format) with the key at 2.
[[noreturn]] void RaiseInvalidKey(lua_State* L, const char* format = "%s is an invalid index");

// Raises an engine error as a script error in the short form "message (reason)".
[[noreturn]] void RaiseShort(lua_State* L, const Exception& error);

// Runs `release(object)` now when no binding call is in progress, else once the outermost one
// has returned (or at FlushDeferred).
void DeferRelease(void* object, void (*release)(void*));
// Runs every release still waiting; the host calls it after closing the Lua state.
void FlushDeferred();
// The number of binding calls in progress.
int CallDepth();

// Reports `bytes` of memory held outside Lua by a script-owned object that was just created, so
// the collector reclaims such objects at the pace they are made.
void ReportExternalMemory(lua_State* L, std::size_t bytes);

// Collects the value at 1 when it is a box made for another class than the metatable's that
// called: the collector of the box's own class frees it. Anything else is left alone.
int CollectForeignBox(lua_State* L);

// __gc for classes whose owned boxes delete a T. The object's lifeline (when it has one) ends at
// once; the delete waits until no binding call is running.
template <class T> int CollectBox(lua_State* L, const char* className) {
    Box* box = ToBox(L, 1, className);
    if (!box) return CollectForeignBox(L);
    if (!box->borrowed && !IsStale(box)) {
        T* object = static_cast<T*>(box->object);
        Disown(box);
        if constexpr (requires { object->lifeline.End(); }) object->lifeline.End();
        DeferRelease(object, &DeleteObject<T>);
    }
    return 0;
}

namespace detail {
[[noreturn]] void RaiseText(lua_State* L, const std::string& text);
// The text a failure is raised with; a failed script call's traceback goes along with it.
std::string FailureText(const std::exception& error);
// The binding calls in progress, and whether releases wait for the outermost one to end. Inline:
// every property read of every box passes here.
inline constinit int callDepth = 0;
inline constinit bool releasesWaiting = false;
void RunDeferred();
inline void EnterCall() {
    ++callDepth;
}
inline void LeaveCall() { // runs the deferred releases when the outermost call ends
    if (--callDepth == 0 && releasesWaiting) RunDeferred();
}

// Counts one binding call for as long as it lives, also when a Lua error unwinds it.
struct CallScope {
    CallScope() { EnterCall(); }
    ~CallScope() { LeaveCall(); }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};
} // namespace detail

// Runs a Lua-called function so that no C++ exception crosses the Lua API: engine errors and
// standard exceptions become script errors in the description form. Lua's own errors are not
// derived from std::exception and pass through untouched.
template <lua_CFunction F> int Guarded(lua_State* L) {
    std::string text;
    {
        detail::CallScope scope;
        try {
            return F(L);
        } catch (const std::exception& error) {
            text = detail::FailureText(error);
        }
    }
    detail::RaiseText(L, text);
}

// A failed run calls no more scripts: once StopScripts is called, the engine's calls into scripts
// are skipped (CallScriptFunction returns false) and destructors that would call scripts free
// their memory without doing so. CloseState ends the stop.
void StopScripts();
bool ScriptsStopped();

// Records `L`, which must be the state's main thread, as the thread later calls go through.
void RememberMainThread(lua_State* L);
// The main thread of the state `L` belongs to; `L` itself when none was recorded.
lua_State* MainThread(lua_State* L);

namespace detail {
// Runs `function` on the main thread of `L` in protected mode with the arguments of `L` moved
// there; moves its results, or raises its error, on `L`.
int CallOnMainThread(lua_State* L, lua_CFunction function);
} // namespace detail

// Guarded, run on the main thread whatever thread calls it.
template <lua_CFunction F> int OnMainThread(lua_State* L) {
    // lua_pushthread tells whether L is the main thread.
    const bool main = lua_pushthread(L) == 1;
    lua_pop(L, 1);
    return main ? Guarded<F>(L) : detail::CallOnMainThread(L, &Guarded<F>);
}

} // namespace script

// Every function handed to Lua is registered through this macro.
#define TOVIK_FN(function) (&::script::Guarded<function>)
// The same for functions that make or drive objects that call scripts later: see "The main
// thread" above.
#define TOVIK_MAIN_FN(function) (&::script::OnMainThread<function>)
