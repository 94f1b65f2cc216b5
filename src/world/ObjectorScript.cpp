// The script class `Objector`: a stage's object manager. Objects go out as their script tables.
#include <string>
#include <utility>
#include <vector>

#include "script/Binding.h"
#include "script/Geometry.h"
#include "world/GameObject.h"
#include "world/Objector.h"
#include "world/Registration.h"

namespace {

constexpr const char* objectorClass = "Objector";

// Resolves the receiver from stack position 1 on each use instead of keeping a reference: a call
// that runs scripts may destroy the manager, and the next lookup then raises a script error rather
// than touching it.
Objector& Self(lua_State* L) {
    return *script::CheckBox<Objector>(L, 1, objectorClass);
}

// Pushes the object's script table, or nil for no object.
void PushObjectTable(lua_State* L, GameObject* object) {
    if (object)
        object->PushScriptTable();
    else
        lua_pushnil(L);
}

int Add(lua_State* L) {
    Self(L);
    // Counted before anything is pushed, so an absent value and an explicit nil differ: with three
    // arguments position 3 is passed on even when it holds nil, with two the manager gets 0 for
    // none.
    const int count = lua_gettop(L);
    const std::string name = script::CheckString(L, 2);
    std::string path;
    if (!Self(L).FindPath(name, path)) luaL_error(L, "%s is not a registered object", name.c_str());
    GameObject* object = Self(L).Add(path, count >= 3 ? 3 : 0);
    // No object: the scripts it ran destroyed the manager, which the receiver now reports.
    if (!object) {
        Self(L);
        return 0;
    }
    object->PushScriptTable();
    return 1;
}

int Get(lua_State* L) {
    Self(L);
    const std::string name = script::CheckString(L, 2);
    const int n = lua_gettop(L) >= 3 ? script::CheckInt(L, 3) : 1;
    PushObjectTable(L, Self(L).Get(name, n));
    return 1;
}

int Broadcast(lua_State* L) {
    Self(L);
    const int count = lua_gettop(L);
    const std::string event = script::CheckString(L, 2);
    Self(L).Broadcast(event, count >= 3 ? 3 : 0);
    return 0;
}

int BroadcastToTeam(lua_State* L) {
    Self(L);
    const int count = lua_gettop(L);
    const std::string event = script::CheckString(L, 2);
    const int team = script::CheckInt(L, 4);
    // The rank is an exclusive bound, so the default -1 reaches members of rank 0 and up. The
    // value at position 3 has to be given, if only as nil, since the team is read from position 4.
    const int rank = count >= 5 ? script::CheckInt(L, 5) : -1;
    Self(L).BroadcastToTeam(event, 3, team, rank);
    return 0;
}

int GetObjectAtXY(lua_State* L) {
    Self(L);
    const Point point = *script::CheckBox<Point>(L, 2, "Point");
    PushObjectTable(L, Self(L).GetObjectAt(point.x, point.y));
    return 1;
}

int GetObjectsAtXY(lua_State* L) {
    Self(L);
    const Point point = *script::CheckBox<Point>(L, 2, "Point");
    std::vector<GameObject*> found;
    Self(L).GetObjectsAt(point.x, point.y, found);
    // Pushing a table may run scripts: each object is checked before it is pushed.
    std::vector<std::pair<GameObject*, Lifeline::Watch>> watched;
    watched.reserve(found.size());
    // Watches are taken here, while the found objects are known to live: the search runs no
    // scripts, but creating the table below may collect garbage and so run finalizers.
    for (GameObject* object : found)
        watched.emplace_back(object, object->lifeline.Watched());
    lua_createtable(L, static_cast<int>(watched.size()), 0);
    int index = 0;
    for (const auto& [object, life] : watched) {
        if (!life.Alive()) continue;
        object->PushScriptTable();
        // The index rises only for objects pushed, so a death leaves no hole: of three found with
        // the second destroyed, the table holds 1 and 2.
        lua_rawseti(L, -2, ++index);
    }
    return 1;
}

} // namespace

void script::RegisterObjectorClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__index", TOVIK_FN(script::MethodIndex)},
                                {"Add", TOVIK_MAIN_FN(Add)},
                                {"Get", TOVIK_MAIN_FN(Get)},
                                {"Broadcast", TOVIK_MAIN_FN(Broadcast)},
                                {"BroadcastToTeam", TOVIK_MAIN_FN(BroadcastToTeam)},
                                {"GetObjectAtXY", TOVIK_MAIN_FN(GetObjectAtXY)},
                                {"GetObjectsAtXY", TOVIK_MAIN_FN(GetObjectsAtXY)},
                                {nullptr, nullptr}};
    RegisterClass(L, objectorClass, methods, nullptr);
}
