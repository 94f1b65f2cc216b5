#include "script/ScriptHost.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/RegularFile.h"
#include "script/Binding.h"

namespace script {

namespace {
// Calls with the given counts and re-raises a failure unchanged.
void CallOrRaise(lua_State* L, int arguments, int results) {
    if (lua_pcall(L, arguments, results, 0) != 0) lua_error(L);
}

// Compiled chunks, kept in the Lua registry under this key: a table from path to {chunk, stamp}.
const char* const chunkCacheKey = "tovik.compiled";
bool chunkCacheEnabled = true;

// What says a file has changed: its modification time, size and file number, as raw bytes.
struct FileStamp {
    long long seconds = 0;
    long long nanoseconds = 0;
    long long size = 0;
    unsigned long long file = 0;
};

bool ReadStamp(const std::string& path, FileStamp& stamp) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    stamp.seconds = static_cast<long long>(info.st_mtime);
#ifdef __linux__
    stamp.nanoseconds = static_cast<long long>(info.st_mtim.tv_nsec);
#endif
    stamp.size = static_cast<long long>(info.st_size);
    stamp.file = static_cast<unsigned long long>(info.st_ino);
    return true;
}

// The largest script file loaded.
constexpr std::size_t maxScriptBytes = std::size_t{256} << 20;

// Keeps the chunk on top of the stack in the cache table at `cache` under the file's stamp.
void StoreChunk(lua_State* L, int cache, const std::string& path, const FileStamp& stamp) {
    lua_createtable(L, 2, 0);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushlstring(L, reinterpret_cast<const char*>(&stamp), sizeof stamp);
    lua_rawseti(L, -2, 2);
    lua_pushlstring(L, path.data(), path.size());
    lua_insert(L, -2);
    lua_rawset(L, cache);
}

// Pushes the registry table `key`, made when missing.
int PushRegistryTable(lua_State* L, const char* key) {
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, key);
    }
    return lua_gettop(L);
}

// The live environments of each script file: path -> {reference = true}, and reference -> path.
const char* const liveByPathKey = "tovik.live";
const char* const livePathKey = "tovik.livepath";

void RememberLiveEnvironment(lua_State* L, const std::string& path, int reference) {
    StackGuard guard(L);
    const int byPath = PushRegistryTable(L, liveByPathKey);
    lua_pushlstring(L, path.data(), path.size());
    lua_rawget(L, byPath);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlstring(L, path.data(), path.size());
        lua_pushvalue(L, -2);
        lua_rawset(L, byPath);
    }
    lua_pushboolean(L, 1);
    lua_rawseti(L, -2, reference);
    const int paths = PushRegistryTable(L, livePathKey);
    lua_pushlstring(L, path.data(), path.size());
    lua_rawseti(L, paths, reference);
}

void ForgetLiveEnvironment(lua_State* L, int reference) {
    StackGuard guard(L);
    const int paths = PushRegistryTable(L, livePathKey);
    lua_rawgeti(L, paths, reference);
    if (lua_type(L, -1) == LUA_TSTRING) {
        const int byPath = PushRegistryTable(L, liveByPathKey);
        lua_pushvalue(L, -2);
        lua_rawget(L, byPath);
        if (lua_istable(L, -1)) {
            lua_pushnil(L);
            lua_rawseti(L, -2, reference);
        }
    }
    lua_pushnil(L);
    lua_rawseti(L, paths, reference);
}

// Pushes the compiled chunk of the file: the cached one while the file is unchanged on disk,
// otherwise a new compilation, which replaces the cached one. Raises the loader's error.
void PushCompiledChunk(lua_State* L, const std::string& path) {
    FileStamp stamp;
    if (!chunkCacheEnabled || !ReadStamp(path, stamp)) {
        // A file that cannot be read gives the loader's own error.
        if (LoadScriptFile(L, path) != 0) lua_error(L);
        return;
    }
    const int cache = PushRegistryTable(L, chunkCacheKey);
    lua_pushlstring(L, path.data(), path.size());
    lua_rawget(L, cache);
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);
        lua_rawgeti(L, -2, 2);
        size_t length = 0;
        const char* cached = lua_tolstring(L, -1, &length);
        // The registry is reachable through the debug library: trust only a Lua function.
        if (lua_isfunction(L, -2) && !lua_iscfunction(L, -2) && cached && length == sizeof stamp &&
            std::memcmp(cached, &stamp, sizeof stamp) == 0) {
            lua_pop(L, 1);
            lua_replace(L, cache);
            lua_pop(L, 1);
            return;
        }
        lua_pop(L, 2);
    }
    lua_pop(L, 1);

    if (LoadScriptFile(L, path) != 0) lua_error(L);
    StoreChunk(L, cache, path, stamp);
    lua_remove(L, cache);
}

std::string lastTraceback;
std::string lastTracedText; // the error whose traceback lastTraceback is
int protectedCalls = 0;     // ProtectedCalls under way, one inside another
std::string shownFolder;    // script files inside it are named from it in tracebacks

// A frame's file: its whole path (short_src cuts long ones), from the game folder when inside it.
std::string FrameFile(const lua_Debug& frame) {
    if (!frame.source || frame.source[0] != '@') return frame.short_src;
    std::string file = frame.source + 1;
    if (!shownFolder.empty() && file.compare(0, shownFolder.size(), shownFolder) == 0)
        file.erase(0, shownFolder.size());
    return file;
}

// The traceback as the script library's own `debug.traceback` would write it, made with the
// debug interface of the C API rather than the `debug` table, which a script may have replaced.
std::string TracebackText(lua_State* L) {
    std::string trace = "stack traceback:";
    lua_Debug frame;
    // Deep recursion shows its first 12 and last 10 levels.
    int depth = 1;
    while (lua_getstack(L, depth, &frame))
        ++depth;
    for (int level = 1; level < depth; ++level) {
        if (level == 13 && depth - level > 10) {
            trace += "\n\t...";
            level = depth - 10;
        }
        if (!lua_getstack(L, level, &frame) || !lua_getinfo(L, "Snl", &frame)) break;
        trace += "\n\t";
        trace += FrameFile(frame);
        trace += ':';
        if (frame.currentline > 0) trace += std::to_string(frame.currentline) + ':';
        if (frame.namewhat && *frame.namewhat)
            trace += std::string(" in function '") + (frame.name ? frame.name : "?") + "'";
        else if (*frame.what == 'm')
            trace += " in main chunk";
        else if (*frame.what == 'C')
            trace += " ?";
        else
            trace += " in function <" + FrameFile(frame) + ':' + std::to_string(frame.linedefined) + '>';
    }
    return trace;
}

// The message handler of ProtectedCall: records the traceback and returns the error value
// unchanged, so the text that reaches the logs is the same as without it. An error raised again
// on its way out of nested calls keeps the traceback of where it began.
int RecordTraceback(lua_State* L) {
    try {
        std::string text = lua_type(L, 1) == LUA_TSTRING ? ErrorText(L, 1) : std::string();
        // Raised again at a binding's boundary, the text gains the position of the script line
        // that called the binding in front.
        if (!lastTracedText.empty() && !lastTraceback.empty() && text.ends_with(lastTracedText)) return 1;
        lastTraceback = TracebackText(L);
        lastTracedText = std::move(text);
    } catch (const std::exception&) {
        lastTraceback.clear(); // out of memory: the error itself still goes through unchanged
        lastTracedText.clear();
    }
    return 1;
}

} // namespace

int ProtectedCall(lua_State* L, int arguments, int results) {
    // Only an error raised again inside this call keeps an earlier traceback: a new outermost
    // call's failure is a new one, whatever its text.
    if (protectedCalls == 0) lastTracedText.clear();
    struct Nesting {
        Nesting() { ++protectedCalls; }
        ~Nesting() { --protectedCalls; }
    } nesting;
    const int function = lua_gettop(L) - arguments;
    lua_pushcfunction(L, RecordTraceback);
    lua_insert(L, function);
    const int status = lua_pcall(L, arguments, results, function);
    lua_remove(L, function);
    return status;
}

const std::string& LastTraceback() {
    return lastTraceback;
}

void SetTracebackFolder(const std::string& folder) {
    shownFolder = folder;
}

std::string ShownPath(const std::string& path) {
    if (!shownFolder.empty() && path.compare(0, shownFolder.size(), shownFolder) == 0)
        return path.substr(shownFolder.size());
    return path;
}

std::string NoTableText(const std::string& path, const std::string& table, const char* got) {
    return ShownPath(path) + " defines no table " + table + ": attempt to index a " + got + " value";
}

std::string FieldText(const std::string& path, const std::string& table, const std::string& field,
                      const char* expected, const char* got) {
    return ShownPath(path) + ": " + table + "." + field + ": " + expected + " expected, got " + got;
}

std::string CallText(const std::string& path, const std::string& table, const std::string& field,
                     const char* got) {
    return ShownPath(path) + ": " + table + "." + field + ": attempt to call a " + got + " value";
}

namespace {
bool SameLetters(const char* text, std::size_t length, const char* name) {
    if (length != std::strlen(name)) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}
} // namespace

void ReportMisspeltFunctions(lua_State* L, int index, const std::string& prefix, const std::string& table,
                             std::initializer_list<const char*> names) {
    if (lua_type(L, index) != LUA_TTABLE) return;
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            std::size_t length = 0;
            const char* key = lua_tolstring(L, -2, &length);
            for (const char* name : names)
                if (std::strcmp(key, name) != 0 && SameLetters(key, length, name))
                    std::printf("%s%s.%s is never called; did you mean %s.%s?\n", prefix.c_str(),
                                table.c_str(), key, table.c_str(), name);
        }
        lua_pop(L, 1);
    }
    std::fflush(stdout);
}

void ReportMisspeltCallbacks(lua_State* L, int reference, const std::string& path, const std::string& table,
                             std::initializer_list<const char*> names) {
    static std::set<std::string> reported;
    if (reported.count(path)) return;
    reported.insert(path);
    StackGuard guard(L);
    lua_pushliteral(L, "Tovik");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1)) return;
    lua_rawgeti(L, -1, reference);
    if (!lua_istable(L, -1)) return;
    lua_pushlstring(L, table.data(), table.size());
    lua_rawget(L, -2);
    ReportMisspeltFunctions(L, -1, ShownPath(path) + ": ", table, names);
}

void ThrowFieldError(lua_State* L, int index, const std::string& path, const std::string& table,
                     const std::string& field, const char* expected) {
    throw Exception(FieldText(path, table, field, expected, luaL_typename(L, index)), "Logic error?");
}

void CarryTraceback(const std::string& text, const std::string& traceback) {
    if (traceback.empty()) return;
    lastTraceback = traceback;
    lastTracedText = text;
}

void ThrowCallFailure(lua_State* L, int restoreTop) {
    Exception error(ErrorText(L, -1), "Syntax error?");
    error.SetTraceback(LastTraceback());
    lua_settop(L, restoreTop);
    throw error;
}

void SetChunkCacheEnabled(bool enabled) {
    chunkCacheEnabled = enabled;
}

void PushEnvironment(lua_State* L, int reference) {
    lua_getglobal(L, "Tovik");
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, reference);
    } else {
        // Indexed the ordinary way, so a Tovik that is not a table fails as any such index does.
        lua_pushinteger(L, reference);
        lua_gettable(L, -2);
    }
    lua_remove(L, -2);
}

std::string ErrorText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

int LoadScriptEnvironment(lua_State* L, const std::string& path) {
    StackGuard guard(L);

    lua_getglobal(L, "getfenv");
    if (lua_isnil(L, -1)) luaL_error(L, "getfenv is nil");
    lua_pushinteger(L, 0);
    CallOrRaise(L, 1, 1);
    const int globals = lua_gettop(L);

    lua_getfield(L, globals, "Tovik");
    if (lua_isnil(L, -1)) luaL_error(L, "the global table is nil");
    if (!lua_istable(L, -1)) luaL_error(L, "the global table is not a table");
    const int tovik = lua_gettop(L);

    PushCompiledChunk(L, path);
    lua_pushvalue(L, -1);
    const int reference = luaL_ref(L, tovik);
    if (reference == LUA_NOREF) luaL_error(L, "no space left in global table");
    const int chunk = lua_gettop(L);

    lua_getfield(L, globals, "Utilities");
    if (lua_isnil(L, -1)) luaL_error(L, "utilities table is nil");
    lua_getfield(L, -1, "DuplicateGlobalTable");
    if (lua_isnil(L, -1)) luaL_error(L, "`DuplicateGlobalTable' is nil");
    CallOrRaise(L, 0, 1);
    const int environment = lua_gettop(L);
    if (!lua_istable(L, environment)) luaL_error(L, "`DuplicateGlobalTable' did not return a table");

    // A cached chunk is shared by every environment made from its file: it runs in this one, and
    // the functions it defines take this one, then it gets back the environment it had, so a load
    // nested inside its own run leaves the outer run in the outer environment.
    lua_getfenv(L, chunk);
    const int previous = lua_gettop(L);
    lua_pushvalue(L, environment);
    lua_setfenv(L, chunk);
    lua_pushvalue(L, chunk);
    const int status = lua_pcall(L, 0, 0, 0);
    lua_pushvalue(L, previous);
    lua_setfenv(L, chunk);
    if (status != 0) lua_error(L);

    lua_getglobal(L, "getfenv");
    lua_pushinteger(L, 0);
    CallOrRaise(L, 1, 1);
    lua_getfield(L, -1, "Tovik");
    if (!lua_istable(L, -1)) luaL_error(L, "the global table is not a table");
    lua_pushvalue(L, environment);
    lua_rawseti(L, -2, reference);
    RememberLiveEnvironment(L, path, reference);
    return reference;
}

void ReleaseScriptEnvironment(lua_State* L, int reference) {
    StackGuard guard(L);
    ForgetLiveEnvironment(L, reference);
    lua_getglobal(L, "Tovik");
    // A script that replaced Tovik has lost its environments already; there is nothing to free.
    if (lua_istable(L, -1)) luaL_unref(L, -1, reference);
}

void AddModuleFolder(lua_State* L, const std::string& folder) {
    StackGuard guard(L);
    lua_getglobal(L, LUA_LOADLIBNAME);
    if (!lua_istable(L, -1)) return;
    lua_getfield(L, -1, "path");
    const char* current = lua_tostring(L, -1);
    std::string path = folder + "?.lua;" + folder + "?/init.lua";
    if (current && *current) path += std::string(";") + current;
    lua_pushlstring(L, path.data(), path.size());
    lua_setfield(L, -3, "path");
}

std::string ScriptNameFromPath(const std::string& path) {
    const auto separator = path.find_last_of("/\\:");
    std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

int LoadScriptFile(lua_State* L, const std::string& path) {
    core::Buffer bytes;
    std::string why;
    if (!core::ReadRegularFile(path, maxScriptBytes, bytes, why)) {
        lua_pushfstring(L, "cannot open %s: %s", path.c_str(), why.c_str());
        return LUA_ERRFILE;
    }
    // A first line starting with '#' is skipped, its line end kept so that line numbers stay.
    std::size_t start = 0;
    if (!bytes.empty() && bytes[0] == '#') {
        while (start < bytes.size() && bytes[start] != '\n')
            ++start;
    }
    const std::string chunkName = "@" + path;
    return luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start,
                           chunkName.c_str());
}

bool CallScriptFunction(lua_State* L, const ScriptTarget& target, const char* name, bool optional,
                        PushArguments pushArguments, void* context) {
    if (ScriptsStopped()) return false;
    StackGuard guard(L);
    switch (target.kind) {
    case ScriptTarget::Kind::Core:
        lua_getglobal(L, "Core");
        break;
    case ScriptTarget::Kind::ScriptTable:
        PushEnvironment(L, target.reference);
        lua_getfield(L, -1, target.scriptName);
        break;
    case ScriptTarget::Kind::Environment:
        PushEnvironment(L, target.reference);
        break;
    }
    const int table = lua_gettop(L);
    lua_getfield(L, table, name);
    if (optional && lua_isnil(L, -1)) return false;

    int arguments = 0;
    if (target.kind != ScriptTarget::Kind::Environment) {
        lua_pushvalue(L, table);
        ++arguments;
    }
    if (pushArguments) arguments += pushArguments(L, context);
    if (ProtectedCall(L, arguments, 0) != 0) ThrowCallFailure(L, guard.top);
    return true;
}

namespace {
struct ReloadJob {
    std::string path;
    std::string error;
    int reloaded = 0;
};

bool SameFile(const std::string& a, const std::string& b) {
    return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

// Gives the table at `old` what the table at `fresh` defines: its functions replace the old
// ones, its other fields are added where the old table has none, and the old table's functions
// that the new one lacks go. Raw reads and writes only.
void MergeTable(lua_State* L, int old, int fresh) {
    lua_newtable(L); // the old table's functions that the new one lacks
    const int gone = lua_gettop(L);
    int goneCount = 0;
    lua_pushnil(L);
    while (lua_next(L, old) != 0) {
        const bool function = lua_isfunction(L, -1);
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_rawget(L, fresh);
        const bool vanished = lua_isnil(L, -1);
        lua_pop(L, 1);
        if (vanished && function) {
            lua_pushvalue(L, -1);
            lua_rawseti(L, gone, ++goneCount);
        }
    }
    // The removals after the walk: a table may not gain or lose keys while lua_next walks it.
    for (int i = 1; i <= goneCount; ++i) {
        lua_rawgeti(L, gone, i);
        lua_pushnil(L);
        lua_rawset(L, old);
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    while (lua_next(L, fresh) != 0) {
        bool take = lua_isfunction(L, -1);
        if (!take) {
            lua_pushvalue(L, -2);
            lua_rawget(L, old);
            take = lua_isnil(L, -1);
            lua_pop(L, 1);
        }
        if (take) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, old);
        } else {
            lua_pop(L, 1);
        }
    }
}

// The file that `require(name)` loads from package.path, if any.
std::string ModuleFile(const std::string& name, const std::string& templates) {
    std::string file = name;
    for (char& c : file)
        if (c == '.') c = '/';
    std::size_t start = 0;
    while (start <= templates.size()) {
        std::size_t end = templates.find(';', start);
        if (end == std::string::npos) end = templates.size();
        std::string candidate = templates.substr(start, end - start);
        for (std::size_t at = candidate.find('?'); at != std::string::npos;
             at = candidate.find('?', at + file.size()))
            candidate.replace(at, 1, file);
        struct stat info {};
        if (!candidate.empty() && ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return candidate;
        start = end + 1;
    }
    return {};
}

void NoteFailure(ReloadJob& job, lua_State* L) {
    if (!job.error.empty()) return;
    job.error = ErrorText(L, -1);
    if (!LastTraceback().empty()) job.error += "\n" + LastTraceback();
}

void ReloadEnvironments(lua_State* L, ReloadJob& job, int chunk) {
    std::vector<int> references;
    const int byPath = PushRegistryTable(L, liveByPathKey);
    lua_pushnil(L);
    while (lua_next(L, byPath) != 0) {
        size_t length = 0;
        const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tolstring(L, -2, &length) : nullptr;
        if (key && lua_istable(L, -1) && SameFile(std::string(key, length), job.path)) {
            lua_pushnil(L);
            while (lua_next(L, -2) != 0) {
                if (lua_type(L, -2) == LUA_TNUMBER)
                    references.push_back(static_cast<int>(lua_tointeger(L, -2)));
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    const std::string name = ScriptNameFromPath(job.path);
    for (int reference : references) {
        StackGuard guard(L);
        PushEnvironment(L, reference);
        const int environment = lua_gettop(L);
        if (!lua_istable(L, environment)) continue;
        lua_pushlstring(L, name.data(), name.size());
        lua_rawget(L, environment);
        const int old = lua_gettop(L);
        lua_getfenv(L, chunk);
        const int previous = lua_gettop(L);
        lua_pushvalue(L, environment);
        lua_setfenv(L, chunk);
        lua_pushvalue(L, chunk);
        const int status = ProtectedCall(L, 0, 0);
        lua_pushvalue(L, previous);
        lua_setfenv(L, chunk);
        if (status != 0) {
            NoteFailure(job, L);
            lua_pop(L, 1);
        } else {
            ++job.reloaded;
        }
        lua_pushlstring(L, name.data(), name.size());
        lua_rawget(L, environment);
        const int fresh = lua_gettop(L);
        // A failed run leaves the old table as it was: the old code runs on.
        if (status == 0 && lua_istable(L, old) && lua_istable(L, fresh) && !lua_rawequal(L, old, fresh))
            MergeTable(L, old, fresh);
        if (!lua_isnil(L, old)) {
            // The instance's table stays the one the engine and other scripts hold.
            lua_pushlstring(L, name.data(), name.size());
            lua_pushvalue(L, old);
            lua_rawset(L, environment);
        }
    }
}

void ReloadModules(lua_State* L, ReloadJob& job) {
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_LOADLIBNAME);
    if (!lua_istable(L, -1)) return;
    const int package = lua_gettop(L);
    lua_getfield(L, package, "path");
    const std::string templates = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_getfield(L, package, "loaded");
    if (!lua_istable(L, -1)) return;
    const int loaded = lua_gettop(L);
    std::vector<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, loaded) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            size_t length = 0;
            const char* key = lua_tolstring(L, -2, &length);
            names.emplace_back(key, length);
        }
        lua_pop(L, 1);
    }
    for (const std::string& name : names) {
        const std::string file = ModuleFile(name, templates);
        if (file.empty() || !SameFile(file, job.path)) continue;
        StackGuard guard(L);
        lua_pushlstring(L, name.data(), name.size());
        lua_rawget(L, loaded);
        const int old = lua_gettop(L);
        if (LoadScriptFile(L, file) != 0) {
            NoteFailure(job, L);
            continue;
        }
        lua_pushlstring(L, name.data(), name.size());
        if (ProtectedCall(L, 1, 1) != 0) {
            NoteFailure(job, L);
            continue;
        }
        const int fresh = lua_gettop(L);
        if (lua_isnil(L, fresh)) continue; // a module that sets package.loaded itself keeps what it set
        if (lua_istable(L, old) && lua_istable(L, fresh) && !lua_rawequal(L, old, fresh)) {
            MergeTable(L, old, fresh);
        } else {
            lua_pushlstring(L, name.data(), name.size());
            lua_pushvalue(L, fresh);
            lua_rawset(L, loaded);
        }
        ++job.reloaded;
    }
}

int ReloadProtected(lua_State* L) {
    ReloadJob& job = *static_cast<ReloadJob*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    // Room for the walks below and the merges nested in them: more than a C function starts with.
    luaL_checkstack(L, 64, "reloading a script");
    if (LoadScriptFile(L, job.path) != 0) {
        job.error = ErrorText(L, -1);
        return 0;
    }
    const int chunk = lua_gettop(L);
    FileStamp stamp;
    if (chunkCacheEnabled && ReadStamp(job.path, stamp)) {
        const int cache = PushRegistryTable(L, chunkCacheKey);
        lua_pushvalue(L, chunk);
        StoreChunk(L, cache, job.path, stamp);
        lua_settop(L, chunk);
    }
    ReloadEnvironments(L, job, chunk);
    ReloadModules(L, job);
    return 0;
}
} // namespace

std::string ReloadScriptFile(lua_State* L, const std::string& path, int& reloaded) {
    ReloadJob job{path, {}, 0};
    if (lua_cpcall(L, ReloadProtected, &job) != 0) {
        if (job.error.empty()) job.error = ErrorText(L, -1);
        lua_pop(L, 1);
    }
    reloaded = job.reloaded;
    return job.error;
}

} // namespace script
