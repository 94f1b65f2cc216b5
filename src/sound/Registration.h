// Registration of the sound script classes, defined beside their bindings.
#pragma once
#include <lua.hpp>

namespace script {

void RegisterSampleClass(lua_State* L);

} // namespace script
