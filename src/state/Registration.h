// Registration of the state script classes, defined beside their bindings.
#pragma once
#include <lua.hpp>

namespace script {

void RegisterSTableClass(lua_State* L);
void RegisterStateClass(lua_State* L);

} // namespace script
