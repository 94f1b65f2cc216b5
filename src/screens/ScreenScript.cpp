// The script objects `Screeny` (the screen manager, reached as Game.Screeny) and `Screen` (the
// value a screen calls to remove itself).
#include <memory>
#include <string>

#include "screens/LScreen.h"
#include "screens/Registration.h"
#include "screens/Screeny.h"
#include "script/Binding.h"
#include "script/ScriptHost.h"

namespace {

constexpr const char* screenyClass = "Screeny";
constexpr const char* screenClass = "Screen";

Screeny& Self(lua_State* L) {
    return *script::CheckBox<Screeny>(L, 1, screenyClass);
}

int Index(lua_State* L) {
    const Screeny& self = Self(L);
    const std::string key = script::CheckString(L, 2);
    if (script::PushMetatableEntry(L)) return 1;
    if (key != "Total") luaL_error(L, "expected valid key");
    lua_pushinteger(L, self.Total());
    return 1;
}

int Register(lua_State* L) {
    Self(L);
    std::string name = script::CheckString(L, 2);
    std::string path = script::CheckString(L, 3);
    Self(L).Register(std::move(name), std::move(path));
    return 0;
}

int Unregister(lua_State* L) {
    Self(L);
    const std::string name = script::CheckString(L, 2);
    Self(L).Unregister(name);
    return 0;
}

// Runs the registered screen file in an environment of its own, puts the screen on top of the
// stack and initialises it.
int Add(lua_State* L) {
    Self(L);
    const std::string name = script::CheckString(L, 2);
    const std::string* registered = Self(L).RegisteredPath(name);
    if (!registered) luaL_error(L, "%s is not a registered screen", name.c_str());
    const std::string path = *registered;

    const int reference = script::LoadScriptEnvironment(L, path); // runs the file
    Screeny& self = Self(L);
    // Screens always call back through the engine's own state, never a coroutine that may die.
    lua_State* engineState = self.LuaState() ? self.LuaState() : L;
    self.Push(std::make_unique<ZLua::ZScreen::LScreen>(self, reference, engineState, "Tovik",
                                                       script::ScriptNameFromPath(path), path));
    return 0;
}

// Screen values are called to ask for their screen's removal; further arguments are ignored.
int CallScreen(lua_State* L) {
    auto& screen = *script::CheckBox<ZLua::ZScreen::LScreen>(L, 1, screenClass);
    screen.Manager().RequestRemoval(screen);
    return 0;
}

} // namespace

void script::RegisterScreenyClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__index", TOVIK_FN(Index)},
                                {"Register", TOVIK_FN(Register)},
                                {"Unregister", TOVIK_FN(Unregister)},
                                {"Add", TOVIK_MAIN_FN(Add)},
                                {nullptr, nullptr}};
    RegisterClass(L, screenyClass, methods, nullptr);
}

void script::RegisterScreenClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__call", TOVIK_FN(CallScreen)}, {nullptr, nullptr}};
    RegisterClass(L, screenClass, methods, nullptr);
}
