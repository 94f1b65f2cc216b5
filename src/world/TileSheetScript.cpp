// The script classes TileSheet and TileSheetTile.
//
// A tile read out of a sheet is a borrowed box guarded by the tile's own lifeline, so a box of a
// tile that was removed, or whose sheet was collected, fails like a box holding null. A replaced
// tile lives on, detached, for as long as a box of it does: every box of a sheet's tile carries
// (as its environment) the tile's anchor, a table shared by all boxes of that tile; a replaced
// tile is handed to its anchor, or freed at once when no box of it was ever made or kept.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "script/Binding.h"
#include "world/Registration.h"
#include "world/TileSheet.h"

namespace {

constexpr const char* sheetClass = "TileSheet";
constexpr const char* tileClass = "TileSheetTile";

// A tile number from the number at `position`, truncated toward zero; negative numbers (and NaN)
// count as 0, and numbers too large for a tile stay too large rather than wrapping onto one.
std::int64_t CheckTileNumber(lua_State* L, int position) {
    const lua_Number number = luaL_checknumber(L, position);
    if (!(number > 0)) return 0;
    if (number >= 9.0e18) return INT64_MAX;
    return static_cast<std::int64_t>(number);
}

// The key of the registry's table of anchors: the tile's address to its anchor, values weak.
const char anchorsKey = 0;

void PushAnchors(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&anchorsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<char*>(&anchorsKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes a borrowed box of a tile inside a sheet. The lifeline is read before the box is made:
// nothing is read from the tile once Lua may have run (its address serves only as a key).
void PushSheetTile(lua_State* L, TileSheetTile* tile) {
    const script::Box guard{
        tileClass, nullptr, true, true, tile->lifeline.Index(), tile->lifeline.Generation()};
    script::PushBoxGuardedLike(L, tile, true, tileClass, guard);
    const int box = lua_gettop(L);
    PushAnchors(L);
    lua_pushlightuserdata(L, tile);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, 1, 0);
        lua_pushlightuserdata(L, tile);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_setfenv(L, box);
    lua_settop(L, box);
}

// Keeps a tile the sheet let go of while a box of it may be reachable: its anchor takes an owning
// box of it. Without an anchor no box of it exists, and it goes once no binding call may hold it.
void KeepReplaced(lua_State* L, std::unique_ptr<TileSheetTile> old) {
    PushAnchors(L);
    lua_pushlightuserdata(L, old.get());
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        script::PushObject(L, old.get(), false, tileClass);
        old.release(); // the owning box has it now
        lua_rawseti(L, -2, 1);
    } else {
        old->lifeline.End();
        script::DeferRelease(old.release(), &script::DeleteObject<TileSheetTile>);
    }
    lua_pop(L, 2);
}

TileSheet* Sheet(lua_State* L) {
    return script::CheckBox<TileSheet>(L, 1, sheetClass);
}
TileSheetTile* Tile(lua_State* L, int position) {
    return script::CheckBox<TileSheetTile>(L, position, tileClass);
}

int SheetCreate(lua_State* L) {
    std::unique_ptr<TileSheet> sheet;
    if (lua_gettop(L) == 0)
        sheet = std::make_unique<TileSheet>();
    else
        sheet = TileSheet::Load(script::CheckString(L, 1));
    script::PushObject(L, sheet.get(), false, sheetClass);
    sheet.release(); // the box owns it now
    return 1;
}

int SheetIndex(lua_State* L) {
    Sheet(L);
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const std::int64_t number = CheckTileNumber(L, 2);
        PushSheetTile(L, &Sheet(L)->At(number));
        return 1;
    }
    const std::string key = script::CheckString(L, 2);
    if (script::PushMetatableEntry(L)) return 1;
    if (key != "Total") script::RaiseInvalidKey(L);
    lua_pushinteger(L, Sheet(L)->Total());
    return 1;
}

int SheetNewIndex(lua_State* L) {
    Sheet(L);
    const std::int64_t number = CheckTileNumber(L, 2);
    if (lua_isnil(L, 3)) {
        Sheet(L)->Remove(number);
        return 0;
    }
    const TileSheetTile tile = *Tile(L, 3);
    KeepReplaced(L, Sheet(L)->Replace(number, tile));
    return 0;
}

int SheetAdd(lua_State* L) {
    Sheet(L);
    const TileSheetTile tile = *Tile(L, 2);
    Sheet(L)->Add(tile);
    return 0;
}

int SheetSaveToFile(lua_State* L) {
    Sheet(L);
    const std::string path = script::CheckString(L, 2);
    Sheet(L)->Save(path);
    return 0;
}

int SheetCollect(lua_State* L) {
    return script::CollectBox<TileSheet>(L, sheetClass);
}

int TileCreate(lua_State* L) {
    const int count = lua_gettop(L);
    auto tile = std::make_unique<TileSheetTile>();
    if (count >= 2) {
        tile->SetBorder(script::CheckInt(L, 1));
        tile->SetInner(script::CheckInt(L, 2));
    }
    if (count >= 3) tile->next = std::max(script::CheckInt(L, 3), 0);
    if (count >= 4) tile->speed = luaL_checknumber(L, 4);
    script::PushObject(L, tile.get(), false, tileClass);
    tile.release(); // the box owns it now
    return 1;
}

int TileIndex(lua_State* L) {
    Tile(L, 1);
    const std::string key = script::CheckString(L, 2);
    if (script::PushMetatableEntry(L)) return 1;
    const TileSheetTile& tile = *Tile(L, 1);
    if (key == "Border")
        lua_pushinteger(L, tile.Border());
    else if (key == "Inner")
        lua_pushinteger(L, tile.Inner());
    else if (key == "Next")
        lua_pushinteger(L, tile.next);
    else if (key == "Speed")
        lua_pushnumber(L, tile.speed);
    else
        script::RaiseInvalidKey(L);
    return 1;
}

int TileNewIndex(lua_State* L) {
    Tile(L, 1);
    const std::string key = script::CheckString(L, 2);
    if (key == "Border") {
        const int colour = script::CheckInt(L, 3);
        Tile(L, 1)->SetBorder(colour);
    } else if (key == "Inner") {
        const int colour = script::CheckInt(L, 3);
        Tile(L, 1)->SetInner(colour);
    } else if (key == "Next") {
        const int next = std::max(script::CheckInt(L, 3), 0);
        Tile(L, 1)->next = next;
    } else if (key == "Speed") {
        const double speed = luaL_checknumber(L, 3);
        Tile(L, 1)->speed = speed;
    } else {
        script::RaiseInvalidKey(L);
    }
    return 0;
}

int TileCollect(lua_State* L) {
    return script::CollectBox<TileSheetTile>(L, tileClass);
}

} // namespace

void script::RegisterTileSheetClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__gc", TOVIK_FN(SheetCollect)},          {"__index", TOVIK_FN(SheetIndex)},
                                {"__newindex", TOVIK_FN(SheetNewIndex)},   {"Add", TOVIK_FN(SheetAdd)},
                                {"SaveToFile", TOVIK_FN(SheetSaveToFile)}, {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Create", TOVIK_FN(SheetCreate)}, {nullptr, nullptr}};
    RegisterClass(L, sheetClass, methods, statics);
}

void script::RegisterTileSheetTileClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__gc", TOVIK_FN(TileCollect)},
                                {"__index", TOVIK_FN(TileIndex)},
                                {"__newindex", TOVIK_FN(TileNewIndex)},
                                {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Create", TOVIK_FN(TileCreate)}, {nullptr, nullptr}};
    RegisterClass(L, tileClass, methods, statics);
}
