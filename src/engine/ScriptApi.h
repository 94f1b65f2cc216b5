// Publishes the whole script API into a Lua state: classes, enumerations, standard libraries.
#pragma once
#include <lua.hpp>

namespace script {

// Throws Exception(error text, "Eeek!") when a standard library fails to open.
void RegisterScriptApi(lua_State* L);

// The `Game` script object, defined beside its binding in the hub.
void RegisterGameClass(lua_State* L);

} // namespace script
