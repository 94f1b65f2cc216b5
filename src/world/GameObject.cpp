#include "world/GameObject.h"

#include "core/Exception.h"
#include "script/Binding.h"
#include "script/Geometry.h"
#include "script/ScriptHost.h"
#include "world/Objector.h"

namespace {

constexpr const char* gameObjectClass = "GameObject";

using script::StackGuard;

// Reads the integer at the top of the stack with the library's check; nil gives `fallback`.
std::int32_t ReadInteger(lua_State* L, std::int32_t fallback) {
    if (lua_isnil(L, -1)) return fallback;
    return static_cast<std::int32_t>(luaL_checkinteger(L, -1));
}

} // namespace

bool ObjectFields::Contains(std::int32_t px, std::int32_t py) const {
    // In 64 bits: an object near the largest coordinates still ends where its size says.
    return x <= px && std::int64_t{px} < std::int64_t{x} + width && y <= py &&
           std::int64_t{py} < std::int64_t{y} + height;
}

GameObject::GameObject(Objector& owner, lua_State* L, int uid, std::string name)
    : owner(&owner), ownerLife(owner.lifeline.Watched()), L(L), uid(uid), name(std::move(name)) {}

void GameObject::PushScriptTable() {
    const Lifeline::Watch self = lifeline.Watched();
    script::PushEnvironment(L, uid);
    // Reading Tovik may have run a script; the name is read from this object only while it lives.
    if (!self.Alive()) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_getfield(L, -1, name.c_str());
    lua_remove(L, -2);
}

bool GameObject::Call(const char* function, int first, int second) {
    const Lifeline::Watch self = lifeline.Watched();
    StackGuard guard(L);
    PushScriptTable();
    if (!self.Alive()) return false;
    const int table = lua_gettop(L);
    lua_getfield(L, table, function);
    if (!lua_isnil(L, -1)) {
        lua_pushvalue(L, table);
        int arguments = 1;
        for (const int position : {first, second}) {
            if (position == 0) break;
            lua_pushvalue(L, position);
            ++arguments;
        }
        if (lua_pcall(L, arguments, 0, 0) != 0) {
            std::string text = script::ErrorText(L, -1);
            lua_settop(L, guard.top);
            throw Exception(std::move(text), "Syntax error?");
        }
    }
    return self.Alive();
}

void GameObject::Initialize(int extra) {
    const Lifeline::Watch self = lifeline.Watched();
    StackGuard guard(L);
    script::PushObject(L, this, true, gameObjectClass);
    const int box = lua_gettop(L);
    if (self.Alive() && Call("Initialize", box, extra)) Synchronize();
}

void GameObject::Update() {
    if (Call("Update", 0, 0)) Synchronize();
}

void GameObject::Draw(int target, int camera) {
    if (Call("Draw", target, camera)) Synchronize();
}

void GameObject::Fire(const char* handler, int argument) {
    if (Call(handler, argument, 0)) Synchronize();
}

void GameObject::CallDestroy() {
    Call("Destroy", 0, 0);
}

void GameObject::Synchronize() {
    const Lifeline::Watch self = lifeline.Watched();
    StackGuard guard(L);
    PushScriptTable();
    if (!self.Alive()) return;
    const int table = lua_gettop(L);
    // Each read may run a metamethod, and so any script: the record is checked after each one.
    lua_getfield(L, table, "Location");
    if (!self.Alive()) return;
    if (lua_isnil(L, -1)) {
        fields.x = 0;
        fields.y = 0;
    } else {
        const Point location = *script::CheckBox<Point>(L, -1, "Point");
        fields.x = location.x;
        fields.y = location.y;
    }
    struct IntegerField {
        const char* key;
        std::int32_t ObjectFields::*field;
        std::int32_t fallback;
    };
    static const IntegerField sizes[] = {{"Width", &ObjectFields::width, 1},
                                         {"Height", &ObjectFields::height, 1},
                                         {"DrawOrder", &ObjectFields::drawOrder, 2},
                                         {"YSortValue", &ObjectFields::ySortValue, 0}};
    static const IntegerField teams[] = {{"Team", &ObjectFields::team, 0},
                                         {"TeamRank", &ObjectFields::teamRank, 0}};
    for (const auto& entry : sizes) {
        lua_settop(L, table);
        lua_getfield(L, table, entry.key);
        if (!self.Alive()) return;
        fields.*entry.field = ReadInteger(L, entry.fallback);
    }
    lua_settop(L, table);
    lua_getfield(L, table, "AlwaysDraw");
    if (!self.Alive()) return;
    fields.alwaysDraw = lua_toboolean(L, -1) != 0;
    for (const auto& entry : teams) {
        lua_settop(L, table);
        lua_getfield(L, table, entry.key);
        if (!self.Alive()) return;
        fields.*entry.field = ReadInteger(L, entry.fallback);
    }
}
