// The script table `Graphics`: colours, and blenders chosen as the game's options allow.
#include "graphics/Graphics.h"
#include "graphics/Registration.h"
#include "script/Binding.h"

namespace {

// `Game.Options[key]` looked up exactly as a script would, __index included at every step; on
// unless nil or false. A failing lookup is raised from the calling function.
bool OptionSwitch(lua_State* L, const char* key) {
    lua_getglobal(L, "Game");
    lua_getfield(L, -1, "Options");
    lua_getfield(L, -1, key);
    const bool on = lua_toboolean(L, -1) != 0;
    lua_pop(L, 3);
    return on;
}

int MakeColor(lua_State* L) {
    const int count = lua_gettop(L);
    if (count != 3 && count != 4) luaL_error(L, "invalid arguments");
    const int red = script::CheckInt(L, 1);
    const int green = script::CheckInt(L, 2);
    const int blue = script::CheckInt(L, 3);
    lua_pushinteger(L, count == 3 ? graphics::MakeColor(red, green, blue)
                                  : graphics::MakeColor(red, green, blue, script::CheckInt(L, 4)));
    return 1;
}

template <int (*Component)(int)> int GetComponent(lua_State* L) {
    lua_pushinteger(L, Component(script::CheckInt(L, 1)));
    return 1;
}

int SetAdditiveBlender(lua_State* L) {
    const int count = lua_gettop(L);
    if (!OptionSwitch(L, "EnableAdditiveBlending")) {
        // Still installed: an additive blender at full strength keeps adding.
        graphics::SetAdditiveBlender(0, 0, 0, graphics::fullStrength);
        return 0;
    }
    graphics::SetTranslucentMode();
    if (count == 1) {
        graphics::SetAdditiveBlender(0, 0, 0, script::CheckInt(L, 1));
    } else {
        // Read from the last so that a short call names the alpha argument.
        const int alpha = script::CheckInt(L, 4);
        const int blue = script::CheckInt(L, 3);
        const int green = script::CheckInt(L, 2);
        const int red = script::CheckInt(L, 1);
        graphics::SetAdditiveBlender(red, green, blue, alpha);
    }
    return 0;
}

int SetTranslucentBlender(lua_State* L) {
    if (!OptionSwitch(L, "EnableTranslucentBlending")) {
        graphics::SetTranslucentBlender(0, 0, 0, graphics::fullStrength);
        return 0;
    }
    graphics::SetTranslucentMode();
    graphics::SetTranslucentBlender(0, 0, 0, script::CheckInt(L, 1));
    return 0;
}

int SetAlphaBlender(lua_State*) {
    graphics::SetAlphaBlender();
    return 0;
}

int SetSolidMode(lua_State*) {
    graphics::SetSolidMode();
    return 0;
}

} // namespace

void script::RegisterGraphicsTable(lua_State* L) {
    const luaL_Reg functions[] = {{"MakeColor", TOVIK_FN(MakeColor)},
                                  {"GetRed", TOVIK_FN(GetComponent<graphics::Red>)},
                                  {"GetGreen", TOVIK_FN(GetComponent<graphics::Green>)},
                                  {"GetBlue", TOVIK_FN(GetComponent<graphics::Blue>)},
                                  {"GetAlpha", TOVIK_FN(GetComponent<graphics::Alpha>)},
                                  {"SetAdditiveBlender", TOVIK_FN(SetAdditiveBlender)},
                                  {"SetTranslucentBlender", TOVIK_FN(SetTranslucentBlender)},
                                  {"SetAlphaBlender", TOVIK_FN(SetAlphaBlender)},
                                  {"SetSolidMode", TOVIK_FN(SetSolidMode)},
                                  {nullptr, nullptr}};
    RegisterClass(L, "Graphics", nullptr, functions);
}
