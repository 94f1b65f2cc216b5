// The Lua state's contract with game scripts: environments, script names and the one protocol
// by which the engine calls a script function.
#pragma once
#include <lua.hpp>

#include <exception>
#include <initializer_list>
#include <string>

namespace script {

// Restores the Lua stack height on a normal exit. While an error unwinds, the stack is left
// alone: a Lua error's message sits on top of it until the protected call takes it.
struct StackGuard {
    lua_State* L;
    int top;
    int exceptions = std::uncaught_exceptions();
    explicit StackGuard(lua_State* L) : L(L), top(lua_gettop(L)) {}
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    ~StackGuard() {
        if (std::uncaught_exceptions() == exceptions) lua_settop(L, top);
    }
};

// The error value at `index` as text; values that are neither strings nor numbers are described
// as "(error object is a %s value)".
std::string ErrorText(lua_State* L, int index);

// Runs the file in a new environment (made by Utilities.DuplicateGlobalTable) and returns its
// reference in the global `Tovik`. Only from inside a script call: failures are script errors.
// A file is compiled once: later environments run the same compiled chunk, so the functions of
// every environment share their code, until the file's time, size or identity on disk changes.
int LoadScriptEnvironment(lua_State* L, const std::string& path);
// Turns the compiled-chunk cache off (every load compiles the file) or back on. For measuring.
void SetChunkCacheEnabled(bool enabled);
// Loads a script file like luaL_loadfile, regular files only: a FIFO or a device fails at once
// with "cannot open PATH: not a regular file" instead of blocking.
int LoadScriptFile(lua_State* L, const std::string& path);
// Pushes the environment `Tovik[reference]`; a `Tovik` that is not a table fails as an index.
void PushEnvironment(lua_State* L, int reference);
void ReleaseScriptEnvironment(lua_State* L, int reference);

// Live reload. Runs the changed script file again, in protected mode, and returns what failed
// ("" when nothing did); a file that fails to compile changes nothing, so the old code runs on.
// - Every live environment made from the file runs the new chunk again (a run that fails
//   leaves the table named like the file untouched, though what it assigned before failing stays). The table
//   named like the file keeps its identity and its fields: the new table's functions replace the old ones,
//   its other fields are added where the old table has none, and functions the new file no longer defines are
//   removed. Everything else the file assigns is assigned again.
// - A module that `require` loaded from the file is loaded again. When the old and the new
//   module are both tables, the old table takes the new one's fields as above and stays in
//   package.loaded, so every holder of it sees the new functions (which reach the module's
//   fields through `self` or the table they are given; a function that names the module by a
//   local of its file reaches the new copy); otherwise only later `require` calls see the new
//   value.
// - The compiled-chunk cache holds the new chunk.
// Returns how many environments and modules took the new code through `reloaded`.
std::string ReloadScriptFile(lua_State* L, const std::string& path, int& reloaded);
std::string ScriptNameFromPath(const std::string& path);

// Puts `folder`?.lua and `folder`?/init.lua first in package.path, so `require` finds the game's
// own modules wherever the engine was started from.
void AddModuleFolder(lua_State* L, const std::string& folder);

// Where the function to call lives.
struct ScriptTarget {
    enum class Kind { Core, ScriptTable, Environment } kind = Kind::Core;
    int reference = 0;           // environment reference for ScriptTable and Environment
    const char* scriptName = ""; // the table's name inside the environment, for ScriptTable
};

// Calls like lua_pcall with a message handler that leaves the error value unchanged and records
// where it was raised; LastTraceback() gives that record until the next failed call.
int ProtectedCall(lua_State* L, int arguments, int results);
// The stack traceback of the last script error a ProtectedCall caught: "stack traceback:" and a
// line per level, innermost first. Empty when none was recorded.
const std::string& LastTraceback();
// Script files inside `folder` (the game folder) are named from it in tracebacks.
void SetTracebackFolder(const std::string& folder);
// A script file's path as errors name it: from the game folder when inside it.
std::string ShownPath(const std::string& path);
// What is wrong with the table a script file defines (a stage, object or screen file N.lua
// defines a table N), naming the file as ShownPath does, then in Lua's own words; `got` is the
// type name of the value found:
//   "Content/Lua/Objects/Crate.lua defines no table Crate: attempt to index a nil value"
std::string NoTableText(const std::string& path, const std::string& table, const char* got);
//   "Content/Lua/Objects/Crate.lua: Crate.Width: number expected, got string"
std::string FieldText(const std::string& path, const std::string& table, const std::string& field,
                      const char* expected, const char* got);
// A handler that is not a function:
//   "Content/Lua/Objects/Crate.lua: Crate.Update: attempt to call a number value"
std::string CallText(const std::string& path, const std::string& table, const std::string& field,
                     const char* got);
// Prints on the standard output each key of the table at `index` that differs from one of
// `names` only in case, as a function spelt so is never called: "PREFIXTABLE.update is never
// called; did you mean TABLE.Update?". Reads raw: runs no script.
void ReportMisspeltFunctions(lua_State* L, int index, const std::string& prefix, const std::string& table,
                             std::initializer_list<const char*> names);
// The same for the table `table` of the environment `reference` that the script file `path` made,
// once per file in a run, with the file as the prefix.
void ReportMisspeltCallbacks(lua_State* L, int reference, const std::string& path, const std::string& table,
                             std::initializer_list<const char*> names);
// Throws Exception(FieldText(...), "Logic error?"), with `got` the type of the value at `index`.
[[noreturn]] void ThrowFieldError(lua_State* L, int index, const std::string& path, const std::string& table,
                                  const std::string& field, const char* expected);
// Keeps `traceback` for the error `text` about to be raised again as a script error (an engine
// failure that began in a script call, re-raised at a binding's boundary), so the protected call
// that catches it outside shows where it began rather than where it was re-raised.
void CarryTraceback(const std::string& text, const std::string& traceback);
// The traceback of the last failure of a ProtectedCall, attached to `error`: for the engine's
// own calls into scripts, which throw what failed as an Exception.
[[noreturn]] void ThrowCallFailure(lua_State* L, int restoreTop);

// Pushes the arguments that follow the receiver; returns how many it pushed.
using PushArguments = int (*)(lua_State* L, void* context);

// Calls function `name` of the target in protected mode. A missing function is skipped when
// `optional`; a failed call throws Exception(error text, "Syntax error?"). Returns false when
// the call was skipped.
bool CallScriptFunction(lua_State* L, const ScriptTarget& target, const char* name, bool optional,
                        PushArguments pushArguments = nullptr, void* context = nullptr);

} // namespace script
