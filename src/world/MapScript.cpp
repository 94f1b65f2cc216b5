// The script classes Map and MapTile.
//
// A MapTile is a borrowed box of a cell inside a map, guarded by the map's lifeline: once the map
// is destroyed every box of its cells fails like a box holding null.
#include <algorithm>
#include <memory>
#include <string>

#include "script/Binding.h"
#include "script/Geometry.h"
#include "world/Map.h"
#include "world/Registration.h"

namespace {

constexpr const char* mapClass = "Map";
constexpr const char* cellClass = "MapTile";
constexpr const char* pointClass = "Point";

// Reading and writing a tile both look keys up here, so a new entry works for both. Its bit must
// not be 0, which FlagBit returns for an unknown key.
constexpr struct {
    const char* key;
    std::uint32_t bit;
} flagKeys[] = {{"Impassable", MapTile::Impassable},
                {"Water", MapTile::Water},
                {"Wall", MapTile::Wall},
                {"Floor", MapTile::Floor},
                {"Special", MapTile::Special}};

// The bit of a flag key; 0 for any other key.
std::uint32_t FlagBit(const std::string& key) {
    for (const auto& flag : flagKeys)
        if (key == flag.key) return flag.bit;
    return 0;
}

Map* Self(lua_State* L) {
    return script::CheckBox<Map>(L, 1, mapClass);
}
MapTile* Cell(lua_State* L) {
    return script::CheckBox<MapTile>(L, 1, cellClass);
}

int MapCreate(lua_State* L) {
    std::unique_ptr<Map> map;
    // The exact type is tested because lua_isstring also accepts numbers, and Create(20, 15) would
    // then be taken for a path.
    if (lua_type(L, 1) == LUA_TSTRING) {
        map = Map::Load(script::CheckString(L, 1));
    } else {
        const int width = script::CheckInt(L, 1);
        const int height = script::CheckInt(L, 2);
        map = std::make_unique<Map>(width, height);
    }
    // The unique_ptr keeps the map until the box exists, so the map is freed if making the box
    // throws.
    script::PushObject(L, map.get(), false, mapClass);
    map.release(); // the box owns it now
    return 1;
}

int MapIndex(lua_State* L) {
    Self(L);
    const std::string key = script::CheckString(L, 2);
    if (script::PushMetatableEntry(L)) return 1;
    const Map& map = *Self(L);
    // Version is the file format constant, the same for every map, whether created or loaded.
    if (key == "Width")
        lua_pushinteger(L, map.Width());
    else if (key == "Height")
        lua_pushinteger(L, map.Height());
    else if (key == "Version")
        lua_pushnumber(L, Map::version);
    else
        script::RaiseInvalidKey(L);
    return 1;
}

int MapGetTileAtXY(lua_State* L) {
    Self(L);
    // The point is copied and the map fetched again below, so no pointer is held across the
    // argument check.
    const Point point = *script::CheckBox<Point>(L, 2, pointClass);
    Map& map = *Self(L);
    MapTile* cell = &map.At(point.x, point.y);
    // The guard is read before the box is made: nothing is read from the map once Lua may have run.
    const script::Box guard{cellClass, nullptr, true, true, map.lifeline.Index(), map.lifeline.Generation()};
    // A cell has no lifeline of its own, so its box carries the index and generation of the map's.
    script::PushBoxGuardedLike(L, cell, true, cellClass, guard);
    return 1;
}

// The first Self reports a wrong receiver before a bad path; the second fetches the map only after
// the path has been read.
int MapSaveToFile(lua_State* L) {
    Self(L);
    const std::string path = script::CheckString(L, 2);
    Self(L)->Save(path);
    return 0;
}

int MapCollect(lua_State* L) {
    return script::CollectBox<Map>(L, mapClass);
}

int CellIndex(lua_State* L) {
    Cell(L);
    const std::string key = script::CheckString(L, 2);
    if (script::PushMetatableEntry(L)) return 1;
    // A copy, so the pushes below read nothing from the map's block.
    const MapTile cell = *Cell(L);
    if (key == "Index") {
        lua_pushinteger(L, cell.index);
    } else if (const std::uint32_t bit = FlagBit(key)) {
        // With flags 5, Impassable (1) and Wall (4) read true and the other three false.
        lua_pushboolean(L, (cell.flags & bit) != 0);
    } else {
        script::RaiseInvalidKey(L);
    }
    return 1;
}

int CellNewIndex(lua_State* L) {
    Cell(L);
    const std::string key = script::CheckString(L, 2);
    if (key == "Index") {
        // Negative numbers are stored as 0. Only this assignment clamps; Map::Load keeps the index
        // found in the file.
        const int index = std::max(script::CheckInt(L, 3), 0);
        Cell(L)->index = index;
    } else if (const std::uint32_t bit = FlagBit(key)) {
        // Lua truth applies: nil and false clear the flag, while any other value, 0 included, sets
        // it.
        const bool set = lua_toboolean(L, 3) != 0;
        MapTile& cell = *Cell(L);
        // Only the named bit changes: from flags 5, setting Water (2) gives 7 and clearing Wall
        // (4) gives 1. Bits without a name survive.
        cell.flags = set ? cell.flags | bit : cell.flags & ~bit;
    } else {
        script::RaiseInvalidKey(L);
    }
    return 0;
}

} // namespace

void script::RegisterMapClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__gc", TOVIK_FN(MapCollect)},
                                {"__index", TOVIK_FN(MapIndex)},
                                {"GetTileAtXY", TOVIK_FN(MapGetTileAtXY)},
                                {"SaveToFile", TOVIK_FN(MapSaveToFile)},
                                {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Create", TOVIK_FN(MapCreate)}, {nullptr, nullptr}};
    RegisterClass(L, mapClass, methods, statics);
}

void script::RegisterMapTileClass(lua_State* L) {
    // There is no __gc because a cell is part of its map's block and must not be freed singly.
    const luaL_Reg methods[] = {
        {"__index", TOVIK_FN(CellIndex)}, {"__newindex", TOVIK_FN(CellNewIndex)}, {nullptr, nullptr}};
    RegisterClass(L, cellClass, methods, nullptr);
}
