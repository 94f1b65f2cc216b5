// Registration of the file search script class, defined beside its binding.
#pragma once
#include <lua.hpp>

namespace script {

void RegisterForEachClass(lua_State* L);

} // namespace script
