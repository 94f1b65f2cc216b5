// Registration of the graphics script classes, defined beside their bindings.
#pragma once
#include <lua.hpp>

namespace script {

void RegisterBitmapClass(lua_State* L);
void RegisterFontClass(lua_State* L);
void RegisterSpriteSheetClass(lua_State* L);
void RegisterGraphicsTable(lua_State* L);

} // namespace script
