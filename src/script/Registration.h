// Registration of the script classes the binding layer itself provides.
#pragma once
#include <lua.hpp>

namespace script {

void RegisterLoggyClass(lua_State* L);
void RegisterPointClass(lua_State* L);
void RegisterRectangleClass(lua_State* L);

} // namespace script
