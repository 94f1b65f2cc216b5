// Registration of the input script classes, defined beside their bindings.
#pragma once
#include <lua.hpp>

namespace script {

void RegisterControlClass(lua_State* L);
void RegisterControlsClass(lua_State* L);
void RegisterInputClass(lua_State* L);

} // namespace script
