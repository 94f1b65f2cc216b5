// Plays the stage's part for the object manager in tests: owns an Objector, a target bitmap and a
// camera, and gives scripts the global table TestStage:
//   TestStage.Objector            the manager (borrowed box)
//   TestStage.Camera              the camera (Rectangle box guarded by the stand-in)
//   TestStage.Update()            the update pass
//   TestStage.Draw()              the draw pass into the target with the camera
//   TestStage.Destroy()           destroys the manager (raising the first failing Destroy)
// It also installs Tovik and Utilities.DuplicateGlobalTable, as a game script does.
#pragma once
#include <lua.hpp>

#include <memory>

#include "core/IObjectRegistry.h"
#include "graphics/Bitmap.h"
#include "script/Binding.h"
#include "script/Geometry.h"
#include "world/Objector.h"

class StageStandIn {
  public:
    StageStandIn(lua_State* L, const IObjectRegistry& registry)
        : objector(std::make_unique<Objector>(L, registry)) {
        current = this;
        luaL_dostring(L, "Tovik = {} Utilities = {} "
                         "function Utilities.DuplicateGlobalTable() "
                         "  local t = {} for k, v in pairs(_G) do t[k] = v end return t end");
        const luaL_Reg functions[] = {{"Update", TOVIK_FN(UpdatePass)},
                                      {"Draw", TOVIK_FN(DrawPass)},
                                      {"Destroy", TOVIK_FN(DestroyManager)},
                                      {nullptr, nullptr}};
        lua_newtable(L);
        luaL_register(L, nullptr, functions);
        script::PushObject(L, objector.get(), true, "Objector");
        lua_setfield(L, -2, "Objector");
        script::PushBox(L, &camera, true, "Rectangle", &lifeline);
        lua_setfield(L, -2, "Camera");
        lua_setglobal(L, "TestStage");
    }
    ~StageStandIn() {
        objector.reset();
        if (current == this) current = nullptr;
    }
    StageStandIn(const StageStandIn&) = delete;
    StageStandIn& operator=(const StageStandIn&) = delete;

    std::unique_ptr<Objector> objector;
    Bitmap target{32, 24, 0};
    Rectangle camera{0, 0, 10, 10};
    Lifeline lifeline;

  private:
    static Objector& Manager(lua_State* L) {
        if (!current || !current->objector) luaL_error(L, "the manager is gone");
        return *current->objector;
    }
    static int UpdatePass(lua_State* L) {
        Manager(L).Update();
        return 0;
    }
    static int DrawPass(lua_State* L) {
        Manager(L).Draw(current->target, current->camera, current->lifeline);
        return 0;
    }
    static int DestroyManager(lua_State* L) {
        auto failure = Manager(L).DestroyAll();
        current->objector.reset();
        if (failure) throw *failure;
        return 0;
    }

    static inline StageStandIn* current = nullptr;
};
