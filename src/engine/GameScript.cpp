// The script object `Game`: the engine's properties, quit and pause, and the object registry.
#include <cstring>

#include "core/Loggy.h"
#include "engine/Game.h"
#include "engine/ScriptApi.h"
#include "graphics/Font.h"
#include "input/Controls.h"
#include "input/Input.h"
#include "screens/Screeny.h"
#include "script/Binding.h"
#include "state/State.h"

#include <allegro.h>

namespace {

// RegisterGameClass registers the class under this name and Self checks argument 1 against it, so
// both must keep using the same constant.
constexpr const char* className = "Game";

// The object is argument 1, as in a colon call such as Game:Quit(), so the arguments a script
// passes start at 2 in the methods below.
Game& Self(lua_State* L) {
    return *script::CheckBox<Game>(L, 1, className);
}

int ToString(lua_State* L) {
    lua_pushfstring(L, "Tovik, version %s", engineVersion);
    return 1;
}

// Metatable entries are tried before the property names, so a property named like a method would
// never be reached. An unknown key raises an error instead of giving nil.
int Index(lua_State* L) {
    Game& game = Self(L);
    const char* key = luaL_checklstring(L, 2, nullptr);
    if (script::PushMetatableEntry(L)) return 1;

    if (!std::strcmp(key, "Version")) {
        lua_pushstring(L, engineVersion);
    } else if (!std::strcmp(key, "Loggy")) {
        script::PushObject(L, game.GetLoggy(), true, "Loggy");
    } else if (!std::strcmp(key, "Input")) {
        script::PushObject(L, game.GetInput(), true, "Input");
    } else if (!std::strcmp(key, "Screeny")) {
        script::PushObject(L, game.GetScreeny(), true, "Screeny");
    } else if (!std::strcmp(key, "Controls")) {
        // No object while Core.Initialize runs: the controls file is loaded after it.
        script::PushObject(L, game.GetControls(), true, "Controls");
    } else if (!std::strcmp(key, "ScreenWidth")) {
        // The picture's size whatever the window's; 0 without a graphics mode (a headless game,
        // whose stand-in screen for dialogs is no mode).
        lua_pushinteger(L, gfx_driver ? Display::pictureWidth : 0);
    } else if (!std::strcmp(key, "ScreenHeight")) {
        lua_pushinteger(L, gfx_driver ? Display::pictureHeight : 0);
    } else if (!std::strcmp(key, "AbsolutePath")) {
        // Copied for the same reason as in Argument: the push can run script code while the text
        // is being read.
        const std::string path = game.AbsolutePath();
        lua_pushlstring(L, path.data(), path.size());
    } else if (!std::strcmp(key, "ArgumentTotal")) {
        // Argument counts from zero, so with a total of 3 the valid indexes are 0, 1 and 2.
        lua_pushinteger(L, static_cast<lua_Integer>(game.Arguments().size()));
    } else if (!std::strcmp(key, "Font")) {
        script::PushObject(L, game.DefaultFont(), true, "Font");
    } else if (!std::strcmp(key, "ShowMouse")) {
        lua_pushboolean(L, game.ShowMouse());
    } else if (!std::strcmp(key, "IsPaused")) {
        lua_pushboolean(L, game.IsPaused());
    } else if (!std::strcmp(key, "CurrentTime")) {
        lua_pushnumber(L, game.CurrentTime());
    } else if (!std::strcmp(key, "ElapsedTime")) {
        lua_pushnumber(L, game.ElapsedTime());
    } else if (!std::strcmp(key, "Options")) {
        script::PushObject(L, game.Options(), true, "State");
    } else {
        script::RaiseInvalidKey(L);
    }
    return 1;
}

// ShowMouse is the one property a script can assign; IsPaused, for example, changes through Pause
// and Continue instead.
int NewIndex(lua_State* L) {
    Game& game = Self(L);
    const char* key = luaL_checklstring(L, 2, nullptr);
    // This relies on RaiseInvalidKey not returning: otherwise a write to another key would fall
    // through and change ShowMouse.
    if (std::strcmp(key, "ShowMouse") != 0) script::RaiseInvalidKey(L);
    // Lua's truth rule applies: nil and false store false, while 0 or an empty string stores true.
    game.SetShowMouse(lua_toboolean(L, 3) != 0);
    return 0;
}

// Clears the running flag and returns to the script, which carries on; the frame loop ends once
// the current pass is over.
int Quit(lua_State* L) {
    Self(L).Quit();
    return 0;
}

int Argument(lua_State* L) {
    Game& game = Self(L);
    // Taken as unsigned, so a negative index fails like one past the end.
    const auto index = static_cast<std::size_t>(luaL_checkinteger(L, 2));
    // luaL_error does not return, so the lookup below sees only an index within range.
    if (index >= game.Arguments().size()) luaL_error(L, "invalid index: %s", "invalid vector<T> subscript");
    const std::string argument = game.Arguments()[index]; // a copy: pushing can run script code
    lua_pushlstring(L, argument.data(), argument.size());
    return 1;
}

// Pause and Continue set one flag, so pauses do not nest: a single Continue undoes two Pause
// calls.
int Pause(lua_State* L) {
    Self(L).SetPaused(true);
    return 0;
}

int Continue(lua_State* L) {
    Self(L).SetPaused(false);
    return 0;
}

// The path comes first but the name is the key: after RegisterObject("a/b", "Door"), looking up
// "Door" gives "a/b". Registering a name again replaces its path.
int RegisterObject(lua_State* L) {
    Game& game = Self(L);
    std::string path = script::CheckString(L, 2);
    std::string name = script::CheckString(L, 3);
    game.ObjectRegistry()[std::move(name)] = std::move(path);
    return 0;
}

// Erases by name, not by path; a name that is not registered is ignored.
int UnregisterObject(lua_State* L) {
    Game& game = Self(L);
    game.ObjectRegistry().erase(script::CheckString(L, 2));
    return 0;
}

int GetObjectRegisteredPath(lua_State* L) {
    const std::string name = script::CheckString(L, 2);
    Game& game = Self(L);
    const auto found = game.ObjectRegistry().find(name);
    // Returning no values lets an unknown name read as nil in an assignment, with no error raised.
    if (found == game.ObjectRegistry().end()) return 0;
    // A copy: pushing can run a finalizer that unregisters the entry.
    const std::string path = found->second;
    lua_pushlstring(L, path.data(), path.size());
    return 1;
}

} // namespace

// Since __index is a function, a call such as Game:Pause() finds its method through Index. The
// null pair ends the list.
void script::RegisterGameClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__tostring", TOVIK_FN(ToString)},
                                {"__index", TOVIK_FN(Index)},
                                {"__newindex", TOVIK_FN(NewIndex)},
                                {"Quit", TOVIK_FN(Quit)},
                                {"Argument", TOVIK_FN(Argument)},
                                {"Pause", TOVIK_FN(Pause)},
                                {"Continue", TOVIK_FN(Continue)},
                                {"RegisterObject", TOVIK_FN(RegisterObject)},
                                {"UnregisterObject", TOVIK_FN(UnregisterObject)},
                                {"GetObjectRegisteredPath", TOVIK_FN(GetObjectRegisteredPath)},
                                {nullptr, nullptr}};
    RegisterClass(L, className, methods, nullptr);
}
