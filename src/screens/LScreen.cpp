#include "screens/LScreen.h"

#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "input/Input.h"
#include "screens/Screeny.h"
#include "script/Binding.h"
#include "script/ScriptHost.h"

namespace ZLua::ZScreen {

// One callback call, handed to the protected part as a light userdata. Nothing in the
// protected part may throw a C++ exception: it only reads this record and writes its results.
struct LScreen::Call {
    enum class Kind { Initialize, Update, HandleInput, Draw, Destroy };
    enum class Missing { Nothing, GlobalTable, Environment, ScriptTable };

    LScreen* screen;
    Kind kind;
    const char* function;
    bool covered = false;
    bool top = false;
    Input* input = nullptr;
    Bitmap* target = nullptr;
    // Results.
    Missing missing = Missing::Nothing;
    const char* wrongType = nullptr; // the type of a callback that is not a function
    int popup = -1;                  // after Initialize: -1 when IsPopup is nil, else its truth value
};

namespace {

// The protected part of a callback: every read that can fail or run script code (a global
// that is not a table, an __index metamethod) fails here as a script error, never outside a
// protected call. The environment is read raw from a table.
int RunProtected(lua_State* L) {
    using Call = LScreen::Call;
    auto& call = *static_cast<Call*>(lua_touserdata(L, 1));
    LScreen& screen = *call.screen;

    lua_getglobal(L, screen.GlobalTableName());
    if (lua_isnil(L, -1)) {
        call.missing = Call::Missing::GlobalTable;
        return 0;
    }
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, screen.Reference());
    } else {
        lua_pushinteger(L, screen.Reference());
        lua_gettable(L, -2); // fails as a script error for a value that cannot be indexed
    }
    if (lua_isnil(L, -1)) {
        call.missing = Call::Missing::Environment;
        return 0;
    }
    lua_getfield(L, -1, screen.Name().c_str());
    if (lua_isnil(L, -1)) {
        call.missing = Call::Missing::ScriptTable;
        return 0;
    }
    const int table = lua_gettop(L);

    if (call.kind == Call::Kind::Update) {
        lua_pushinteger(L, screen.Reference());
        lua_setfield(L, table, "Reference");
        screen.PushRemoveValue(L);
        lua_setfield(L, table, "Remove");
    }

    lua_getfield(L, table, call.function);
    if (!lua_isnil(L, -1) && !lua_isfunction(L, -1) && !luaL_getmetafield(L, -1, "__call")) {
        call.wrongType = luaL_typename(L, -1); // a static string
        return 0;
    }
    lua_settop(L, table + 1);
    if (!lua_isnil(L, -1)) {
        lua_pushvalue(L, table);
        int arguments = 1;
        switch (call.kind) {
        case Call::Kind::Update:
            lua_pushboolean(L, call.covered);
            lua_pushboolean(L, call.top);
            arguments += 2;
            break;
        case Call::Kind::HandleInput:
            script::PushObject(L, call.input, true, "Input");
            ++arguments;
            break;
        case Call::Kind::Draw:
            script::PushObject(L, call.target, true, "Bitmap");
            ++arguments;
            break;
        default:
            break;
        }
        lua_call(L, arguments, 0);
    } else {
        lua_pop(L, 1);
    }

    if (call.kind == Call::Kind::Initialize) {
        lua_getfield(L, table, "IsPopup");
        if (!lua_isnil(L, -1)) call.popup = lua_toboolean(L, -1) ? 1 : 0;
    }
    return 0;
}

// A missing table: the message goes to the log as it is, `where` only to the terminal.
[[noreturn]] void ThrowMissing(std::string message, std::string where) {
    Exception error(std::move(message), "Logic error?");
    error.SetTraceback(std::move(where));
    throw error;
}

// Pushes RunProtected, kept in the registry so that a callback call makes no new closure.
void PushRunProtected(lua_State* L) {
    static const char key = 0;
    lua_pushlightuserdata(L, const_cast<char*>(&key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    lua_pushcfunction(L, RunProtected);
    lua_pushlightuserdata(L, const_cast<char*>(&key));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Frees the environment reference and the Screen value; skips what is no longer there.
int ReleaseProtected(lua_State* L) {
    auto& screen = *static_cast<LScreen*>(lua_touserdata(L, 1));
    lua_getglobal(L, screen.GlobalTableName());
    if (lua_istable(L, -1)) luaL_unref(L, -1, screen.Reference());
    return 0;
}

} // namespace

LScreen::LScreen(Screeny& manager, int reference, lua_State* luaState, std::string globalTableName,
                 std::string name, std::string path)
    : manager(manager), reference(reference), luaState(luaState), globalTableName(std::move(globalTableName)),
      name(std::move(name)), path(std::move(path)) {}

LScreen::~LScreen() {
    Release();
}

void LScreen::Run(Call& call) {
    const int top = lua_gettop(luaState);
    PushRunProtected(luaState);
    lua_pushlightuserdata(luaState, &call);
    if (script::ProtectedCall(luaState, 1, 0) != 0) script::ThrowCallFailure(luaState, top);
    lua_settop(luaState, top);
    if (call.wrongType)
        throw Exception(script::CallText(path, name, call.function, call.wrongType), "Logic error?");
    if (call.missing == Call::Missing::Nothing) return;
    // These texts stay as they are in the log; the terminal also names the file.
    const std::string calling = "calling " + name + "." + call.function + " of " + script::ShownPath(path);
    switch (call.missing) {
    case Call::Missing::GlobalTable:
        ThrowMissing(globalTableName + " is nil.", calling);
    case Call::Missing::Environment:
        ThrowMissing("Reference points to nothing.", calling);
    case Call::Missing::ScriptTable:
        ThrowMissing(name + " is nil.", script::NoTableText(path, name, "nil"));
    case Call::Missing::Nothing:
        break;
    }
}

void LScreen::PushRemoveValue(lua_State* L) {
    if (removeBox != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, removeBox);
        return;
    }
    script::PushObject(L, this, true, "Screen");
    lua_pushvalue(L, -1);
    removeBox = luaL_ref(L, LUA_REGISTRYINDEX);
}

void LScreen::Initialize() {
    script::ReportMisspeltCallbacks(luaState, reference, path, name,
                                    {"Initialize", "HandleInput", "Update", "Draw", "Destroy"});
    Call call{this, Call::Kind::Initialize, "Initialize"};
    Run(call);
    if (call.popup != -1) isPopup = call.popup == 1;
}

void LScreen::Update(bool covered, bool top) {
    Call call{this, Call::Kind::Update, "Update"};
    call.covered = covered;
    call.top = top;
    Run(call);
}

void LScreen::HandleInput(Input& input) {
    Call call{this, Call::Kind::HandleInput, "HandleInput"};
    call.input = &input;
    Run(call);
}

void LScreen::Draw(Bitmap& target) {
    Call call{this, Call::Kind::Draw, "Draw"};
    call.target = &target;
    Run(call);
}

void LScreen::Close() {
    Call call{this, Call::Kind::Destroy, "Destroy"};
    try {
        Run(call);
    } catch (const Exception&) {
        Release();
        throw;
    }
    Release();
}

void LScreen::Release() {
    if (released) return;
    released = true;
    if (script::ScriptsStopped()) return; // the state goes with everything it holds
    const int top = lua_gettop(luaState);
    lua_cpcall(luaState, ReleaseProtected, this); // nothing to report: it only skips
    lua_settop(luaState, top);
    if (removeBox != LUA_NOREF) luaL_unref(luaState, LUA_REGISTRYINDEX, removeBox);
    removeBox = LUA_NOREF;
}

} // namespace ZLua::ZScreen
