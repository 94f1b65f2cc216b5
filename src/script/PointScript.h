// Pushing points and rectangles to scripts as new owned boxes.
#pragma once
#include <lua.hpp>

#include "script/Geometry.h"

namespace script {
void PushPoint(lua_State* L, const Point& point);
void PushRectangle(lua_State* L, const Rectangle& rectangle);
} // namespace script
