// The script object `Loggy`: writes to the engine's logs by index or by name.
#include "core/Loggy.h"
#include "script/Binding.h"
#include "script/Registration.h"

namespace {

// Lets scripts write a text to a log chosen by the type of argument 2: a number is an index, a
// string followed by another argument is a log's name, and otherwise argument 2 is itself the
// text.
int Write(lua_State* L) {
    Loggy& loggy = *script::CheckBox<Loggy>(L, 1, "Loggy");
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const lua_Integer index = lua_tointeger(L, 2);
        const std::string text = script::CheckString(L, 3);
        // The range is checked before the cast, which could otherwise turn a large index into that
        // of another log.
        if (index < 0 || index > INT32_MAX || !loggy.Write(text, static_cast<int>(index)))
            luaL_error(L, "no log at index %s", std::to_string(index).c_str());
    } else if (lua_type(L, 2) == LUA_TSTRING && lua_gettop(L) >= 3) {
        const std::string name = script::CheckString(L, 2);
        const std::string text = script::CheckString(L, 3);
        if (!loggy.WriteNamed(text, name)) luaL_error(L, "no log named %s", name.c_str());
    } else {
        // With no log given, the text goes to the one named Script.
        loggy.WriteNamed(script::CheckString(L, 2), "Script");
    }
    return 0;
}

} // namespace

void script::RegisterLoggyClass(lua_State* L) {
    const luaL_Reg methods[] = {
        {"__index", TOVIK_FN(MethodIndex)}, {"Write", TOVIK_FN(Write)}, {nullptr, nullptr}};
    RegisterClass(L, "Loggy", methods, nullptr);
}
