// Publishes the whole script API into a Lua state: classes, enumerations, standard libraries.
#pragma once
#include <lua.hpp>

namespace script {

// Throws Exception(error text, "Eeek!") when a standard library fails to open.
void RegisterScriptApi(lua_State* L);

// One registration function per script class, each defined beside its binding.
void RegisterBitmapClass(lua_State* L);
void RegisterControlClass(lua_State* L);
void RegisterControlsClass(lua_State* L);
void RegisterFontClass(lua_State* L);
void RegisterGameClass(lua_State* L);
void RegisterGraphicsTable(lua_State* L);
void RegisterInputClass(lua_State* L);
void RegisterLoggyClass(lua_State* L);
void RegisterPointClass(lua_State* L);
void RegisterRectangleClass(lua_State* L);
void RegisterSTableClass(lua_State* L);
void RegisterStateClass(lua_State* L);

} // namespace script
