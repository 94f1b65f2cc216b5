// The script classes Control (a free-standing or stored control) and Controls (the engine's set,
// reached as Game.Controls).
#include <memory>

#include "input/Controls.h"
#include "input/Registration.h"
#include "script/Binding.h"

namespace script {

namespace {

const char* const controlClass = "Control";
const char* const controlsClass = "Controls";

int ControlCreate(lua_State* L) {
    Control control;
    const int arguments = lua_gettop(L);
    if (arguments >= 1) control.type = CheckInt(L, 1);
    if (arguments >= 2) control.button = CheckInt(L, 2);
    auto owned = std::make_unique<Control>(control);
    PushBox(L, owned.get(), false, controlClass, nullptr, &DeleteObject<Control>);
    owned.release(); // the box owns it now
    return 1;
}

// An owned control is deleted; a stored one is let go of once (the box then reads as null).
int ControlGc(lua_State* L) {
    Box* box = ToBox(L, 1, controlClass);
    if (!box) return CollectForeignBox(L);
    if (box->borrowed && !IsStale(box)) {
        --static_cast<Control*>(box->object)->holders.count;
        box->object = nullptr;
        return 0;
    }
    return CollectBox<Control>(L, controlClass);
}

int ControlIndex(lua_State* L) {
    CheckBox<Control>(L, 1, controlClass);
    const std::string key = luaL_checkstring(L, 2);
    if (PushMetatableEntry(L)) return 1;
    const Control* control = CheckBox<Control>(L, 1, controlClass);
    if (key == "Type") {
        lua_pushinteger(L, control->type);
    } else if (key == "Button") {
        lua_pushinteger(L, control->button);
    } else {
        RaiseInvalidKey(L, "%s is an invalid key");
    }
    return 1;
}

int ControlNewIndex(lua_State* L) {
    CheckBox<Control>(L, 1, controlClass);
    const std::string key = luaL_checkstring(L, 2);
    Control* control = CheckBox<Control>(L, 1, controlClass);
    if (key == "Type") {
        control->type = CheckInt(L, 3);
    } else if (key == "Button") {
        control->button = CheckInt(L, 3);
    } else {
        RaiseInvalidKey(L);
    }
    return 0;
}

// Input failures (a bad key code, no such joystick button) come out in the description form.
int ControlStateMethod(lua_State* L) {
    const Control* control = CheckBox<Control>(L, 1, controlClass);
    const Input* input = CheckBox<Input>(L, 2, "Input");
    if (!IsKnownControlType(control->type)) luaL_error(L, "invalid `Type'");
    const std::optional<ButtonState> state = ControlState(*control, *input);
    if (state)
        lua_pushinteger(L, static_cast<int>(*state));
    else
        lua_pushnil(L);
    return 1;
}

// A stored control goes out borrowed and aliases the stored object; the set's lifeline guards it.
int ControlsIndex(lua_State* L) {
    CheckBox<Controls>(L, 1, controlsClass);
    std::size_t length = 0;
    const char* key = luaL_checklstring(L, 2, &length);
    if (PushMetatableEntry(L)) return 1;
    Controls* controls = CheckBox<Controls>(L, 1, controlsClass);
    Control* control = controls->Find(std::string(key, length));
    if (!control) RaiseInvalidKey(L);
    // Held before the allocation: a finalizer it runs could replace the control otherwise.
    ++control->holders.count;
    struct Release {
        Control* control;
        ~Release() {
            if (control) --control->holders.count;
        }
    } release{control};
    PushBox(L, control, true, controlClass, &controls->lifeline);
    release.control = nullptr; // the box holds it now
    return 1;
}

// Stores a copy: later changes to the script's control do not reach the set.
int ControlsNewIndex(lua_State* L) {
    CheckBox<Controls>(L, 1, controlsClass);
    std::size_t length = 0;
    const char* key = luaL_checklstring(L, 2, &length);
    const Control* control = CheckBox<Control>(L, 3, controlClass);
    Controls* controls = CheckBox<Controls>(L, 1, controlsClass);
    controls->Set(std::string(key, length), *control);
    return 0;
}

int ControlsSaveToFile(lua_State* L) {
    CheckBox<Controls>(L, 1, controlsClass);
    const std::string path = CheckString(L, 2);
    SaveControls(*CheckBox<Controls>(L, 1, controlsClass), path);
    return 0;
}

} // namespace

void RegisterControlClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__gc", TOVIK_FN(ControlGc)},
                                {"__index", TOVIK_FN(ControlIndex)},
                                {"__newindex", TOVIK_FN(ControlNewIndex)},
                                {"State", TOVIK_FN(ControlStateMethod)},
                                {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Create", TOVIK_FN(ControlCreate)}, {nullptr, nullptr}};
    RegisterClass(L, controlClass, methods, statics);
}

void RegisterControlsClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__index", TOVIK_FN(ControlsIndex)},
                                {"__newindex", TOVIK_FN(ControlsNewIndex)},
                                {"SaveToFile", TOVIK_FN(ControlsSaveToFile)},
                                {nullptr, nullptr}};
    RegisterClass(L, controlsClass, methods, nullptr);
}

} // namespace script
