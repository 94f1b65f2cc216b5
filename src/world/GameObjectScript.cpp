// The script class `GameObject`: the engine's record of an object, as its Initialize receives it.
#include <cstring>
#include <string>

#include "script/Binding.h"
#include "world/GameObject.h"
#include "world/Objector.h"
#include "world/Registration.h"

namespace {

constexpr const char* gameObjectClass = "GameObject";

GameObject& Self(lua_State* L) {
    return *script::CheckBox<GameObject>(L, 1, gameObjectClass);
}

int Index(lua_State* L) {
    Self(L);
    const char* key = luaL_checklstring(L, 2, nullptr);
    if (script::PushMetatableEntry(L)) return 1;
    GameObject& self = Self(L);
    if (!std::strcmp(key, "Uid")) {
        lua_pushinteger(L, self.Uid());
    } else if (!std::strcmp(key, "Name")) {
        // The name is copied first because lua_pushlstring may run a collection step before it
        // reads the bytes, and a finalizer run there could destroy the object that holds them.
        const std::string name = self.Name();
        lua_pushlstring(L, name.data(), name.size());
    } else if (!std::strcmp(key, "Objector")) {
        script::PushObject(L, self.Owner(), true, "Objector");
    } else if (!std::strcmp(key, "Stage")) {
        Objector* owner = self.Owner();
        if (owner && owner->GetStage())
            // The stage outlives its manager, whose lifeline guards the box.
            script::PushBox(L, owner->GetStage(), true, "Stage", &owner->lifeline);
        else
            lua_pushnil(L);
    } else {
        script::RaiseInvalidKey(L);
    }
    return 1;
}

// Also registered as __call, so calling the object removes it. Objector::Remove only moves the
// record to the removals, which a later Update or DestroyAll empties, so a handler can remove its
// own object. A second call, or one during Initialize, when the object is not listed yet, finds no
// such uid and does nothing.
int Remove(lua_State* L) {
    GameObject& self = Self(L);
    if (Objector* owner = self.Owner()) owner->Remove(self.Uid());
    return 0;
}

// Lets a handler publish changed fields before it returns. Inside an Objector::Update pass the
// extra synchronisation makes the pass drop its collected sort keys and compare the records
// instead.
int Synchronize(lua_State* L) {
    Self(L).Synchronize();
    return 0;
}

} // namespace

void script::RegisterGameObjectClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__index", TOVIK_FN(Index)},
                                {"__call", TOVIK_FN(Remove)},
                                {"Remove", TOVIK_FN(Remove)},
                                {"Synchronize", TOVIK_MAIN_FN(Synchronize)},
                                {nullptr, nullptr}};
    RegisterClass(L, gameObjectClass, methods, nullptr);
}
