// Registration of the world script classes, defined beside their bindings.
#pragma once
#include <lua.hpp>

namespace script {

void RegisterGameObjectClass(lua_State* L);
void RegisterObjectorClass(lua_State* L);

} // namespace script
