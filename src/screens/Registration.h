// Registration of the screen script classes, defined beside their bindings.
#pragma once
#include <lua.hpp>

namespace script {

void RegisterScreenClass(lua_State* L);
void RegisterScreenyClass(lua_State* L);

} // namespace script
