// The script classes Stage and SMapTile.
//
// A stage's Map, Objector and objects, and the SMapTile boxes of its view, are borrowed boxes
// guarded by the lifelines of what they point into: once the stage is destroyed they all fail
// like boxes holding null.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "script/Binding.h"
#include "script/Geometry.h"
#include "script/PointScript.h"
#include "script/ScriptHost.h"
#include "state/State.h"
#include "world/Map.h"
#include "world/Objector.h"
#include "world/Registration.h"
#include "world/Stage.h"
#include "world/StageView.h"

namespace {

constexpr const char* stageClass = "Stage";
constexpr const char* cellClass = "SMapTile";

// The key under which the engine leaves its object registry in the Lua registry.
const char registryKey = 0;

const IObjectRegistry* FindObjectRegistry(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&registryKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    const IObjectRegistry* registry =
        lua_islightuserdata(L, -1) ? static_cast<const IObjectRegistry*>(lua_touserdata(L, -1)) : nullptr;
    lua_pop(L, 1);
    return registry;
}

Stage& Self(lua_State* L) {
    Stage* stage = script::CheckBox<Stage>(L, 1, stageClass);
    // While it is destroyed a stage is still there, but takes no more calls.
    if (stage->Dying()) luaL_error(L, "at position %d in stack: expected valid %s, got null", 1, stageClass);
    return *stage;
}

// Runs the rest of a stage's creation in protected mode: (stage, state, path).
int Build(lua_State* L) {
    auto* stage = static_cast<Stage*>(lua_touserdata(L, 1));
    const std::string path = script::CheckString(L, 3);
    stage->Create(2, path);
    return 0;
}

int Create(lua_State* L) {
    script::CheckBox<State>(L, 1, "State");
    script::CheckString(L, 2);
    const IObjectRegistry* registry = FindObjectRegistry(L);
    if (!registry) throw Exception("Stages need the engine's object registry.", "Logic error?");
    auto stage = std::make_unique<Stage>(L, *registry);
    // A failed creation destroys the stage, which runs Destroy handlers of the objects its
    // Initialize added: that must happen here, after the protected call, and not while the error
    // unwinds.
    lua_pushcfunction(L, TOVIK_FN(Build));
    lua_pushlightuserdata(L, stage.get());
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    if (script::ProtectedCall(L, 3, 0) != 0) {
        stage.reset();
        lua_error(L);
    }
    script::PushObject(L, stage.get(), false, stageClass);
    stage.release(); // the box owns it now
    return 1;
}

int Index(lua_State* L) {
    Self(L);
    const std::string key = script::CheckString(L, 2);
    if (script::PushMetatableEntry(L)) return 1;
    Stage& self = Self(L);
    const Rectangle camera = self.Camera();
    if (key == "Objector") {
        script::PushObject(L, &self.GetObjector(), true, "Objector");
    } else if (key == "TileWidth") {
        lua_pushinteger(L, self.TileWidth());
    } else if (key == "TileHeight") {
        lua_pushinteger(L, self.TileHeight());
    } else if (key == "Camera") {
        script::PushRectangle(L, camera);
    } else if (key == "CameraXY") {
        script::PushPoint(L, Point{camera.x, camera.y});
    } else if (key == "CameraWidth") {
        lua_pushinteger(L, camera.width);
    } else if (key == "CameraHeight") {
        lua_pushinteger(L, camera.height);
    } else if (key == "Map") {
        // None before the first synchronisation.
        if (Map* map = self.GetMap())
            script::PushObject(L, map, true, "Map");
        else
            lua_pushnil(L);
    } else if (key == "State") {
        if (State* state = self.GetState())
            script::PushObject(L, state, true, "State");
        else
            lua_pushnil(L);
    } else {
        script::RaiseInvalidKey(L);
    }
    return 1;
}

int Update(lua_State* L) {
    Self(L);
    const double elapsed = luaL_checknumber(L, 2);
    Self(L).Update(elapsed);
    return 0;
}

int Draw(lua_State* L) {
    Self(L);
    script::CheckBox<Bitmap>(L, 2, "Bitmap");
    const Point at = *script::CheckBox<Point>(L, 3, "Point");
    Self(L).Draw(*script::CheckBox<Bitmap>(L, 2, "Bitmap"), at.x, at.y);
    return 0;
}

int AddShader(lua_State* L) {
    Self(L);
    const std::string path = script::CheckString(L, 2);
    Self(L).AddShader(path);
    return 0;
}

int RemoveShader(lua_State* L) {
    Self(L);
    const lua_Integer index = luaL_checkinteger(L, 2);
    Self(L).RemoveShader(index);
    return 0;
}

int MoveCamera(lua_State* L) {
    Self(L);
    const int dx = script::CheckInt(L, 2);
    const int dy = script::CheckInt(L, 3);
    Self(L).MoveCamera(dx, dy);
    return 0;
}

int SetCameraXY(lua_State* L) {
    Self(L);
    const Point at = *script::CheckBox<Point>(L, 2, "Point");
    Self(L).SetCameraXY(at.x, at.y);
    return 0;
}

int Synchronize(lua_State* L) {
    Self(L).Synchronize();
    return 0;
}

int Collect(lua_State* L) {
    return script::CollectBox<Stage>(L, stageClass);
}

SMapTile* Cell(lua_State* L) {
    return script::CheckBox<SMapTile>(L, 1, cellClass);
}

// Which colour of a cell a key names: 1 the border, 2 the inner colour, 0 neither.
int ColourKey(std::string_view key) {
    return key == "Border" ? 1 : key == "Inner" ? 2 : 0;
}

int CellIndex(lua_State* L) {
    Cell(L);
    // The key stays on the stack, so its bytes stay put.
    const std::string_view key = script::CheckKeyView(L);
    if (script::FindInMetatable(L)) return 1;
    // Fetched again after the key, whose conversion may run a collection step.
    const SMapTile& cell = *Cell(L);
    switch (ColourKey(key)) {
    case 1:
        lua_pushinteger(L, cell.Border());
        break;
    case 2:
        lua_pushinteger(L, cell.Inner());
        break;
    default:
        script::RaiseInvalidKey(L);
    }
    return 1;
}

int CellNewIndex(lua_State* L) {
    Cell(L);
    const int which = ColourKey(script::CheckKeyView(L));
    if (!which) script::RaiseInvalidKey(L);
    const int colour = script::CheckInt(L, 3);
    SMapTile& cell = *Cell(L);
    if (which == 1)
        cell.SetBorder(colour);
    else
        cell.SetInner(colour);
    return 0;
}

} // namespace

void script::SetObjectRegistry(lua_State* L, const IObjectRegistry* registry) {
    lua_pushlightuserdata(L, const_cast<char*>(&registryKey));
    if (registry)
        lua_pushlightuserdata(L, const_cast<IObjectRegistry*>(registry));
    else
        lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void script::RegisterStageClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__gc", TOVIK_FN(Collect)},
                                {"__index", TOVIK_FN(Index)},
                                {"Update", TOVIK_MAIN_FN(Update)},
                                {"Draw", TOVIK_MAIN_FN(Draw)},
                                {"AddShader", TOVIK_MAIN_FN(AddShader)},
                                {"RemoveShader", TOVIK_MAIN_FN(RemoveShader)},
                                {"MoveCamera", TOVIK_FN(MoveCamera)},
                                {"SetCameraXY", TOVIK_FN(SetCameraXY)},
                                {"Synchronize", TOVIK_MAIN_FN(Synchronize)},
                                {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Create", TOVIK_MAIN_FN(Create)}, {nullptr, nullptr}};
    RegisterClass(L, stageClass, methods, statics);
}

void script::RegisterSMapTileClass(lua_State* L) {
    const luaL_Reg methods[] = {
        {"__index", TOVIK_FN(CellIndex)}, {"__newindex", TOVIK_FN(CellNewIndex)}, {nullptr, nullptr}};
    RegisterClass(L, cellClass, methods, nullptr);
}
