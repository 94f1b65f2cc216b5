// Registration of the world script classes, defined beside their bindings.
#pragma once
#include <lua.hpp>

#include "core/IObjectRegistry.h"

namespace script {

void RegisterGameObjectClass(lua_State* L);
void RegisterMapClass(lua_State* L);
void RegisterMapTileClass(lua_State* L);
void RegisterObjectorClass(lua_State* L);
void RegisterSMapTileClass(lua_State* L);
void RegisterStageClass(lua_State* L);
void RegisterTileSheetClass(lua_State* L);
void RegisterTileSheetTileClass(lua_State* L);

// The registry of object scripts from which stages create their objects; the engine sets it when
// it publishes the global `Game`. Null unsets it. Stages cannot be created while none is set.
void SetObjectRegistry(lua_State* L, const IObjectRegistry* registry);

} // namespace script
