// Registration of the world script classes, defined beside their bindings.
#pragma once
#include <lua.hpp>

namespace script {

void RegisterGameObjectClass(lua_State* L);
void RegisterMapClass(lua_State* L);
void RegisterMapTileClass(lua_State* L);
void RegisterObjectorClass(lua_State* L);
void RegisterTileSheetClass(lua_State* L);
void RegisterTileSheetTileClass(lua_State* L);

} // namespace script
