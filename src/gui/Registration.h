// Registration of the GUI script classes, defined beside their bindings.
#pragma once
#include <lua.hpp>

namespace script {

void RegisterDialogClass(lua_State* L);
void RegisterDialogArrayClass(lua_State* L);
void RegisterDialogBuilderClass(lua_State* L);

} // namespace script
