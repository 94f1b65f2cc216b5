// The script object Input: the engine's input manager, reached as Game.Input. Scripts only ever
// hold borrowed boxes of it.
#include <allegro.h>

#include "input/Input.h"
#include "input/Registration.h"
#include "script/Binding.h"
#include "script/PointScript.h"

namespace script {

namespace {

const char* const inputClass = "Input";

// Metatable entries are tried first and end the lookup, so a registered method would hide a
// property of the same name. Every property branch leaves exactly one value for the return at the
// end.
int InputIndex(lua_State* L) {
    const Input* input = CheckBox<Input>(L, 1, inputClass);
    const std::string key = luaL_checkstring(L, 2);
    if (PushMetatableEntry(L)) return 1;
    if (key == "LastKeyPressed") {
        lua_pushinteger(L, input->LastKeyPressed());
    } else if (key == "MouseMoved") {
        lua_pushboolean(L, input->MouseMoved());
    } else if (key == "MouseXY") {
        const MouseVector position = input->MouseXY();
        PushPoint(L, Point{position.x, position.y});
    } else if (key == "MouseDifference") {
        const MouseVector difference = input->MouseDifference();
        PushPoint(L, Point{difference.x, difference.y});
    } else if (key == "JoystickTotal") {
        lua_pushinteger(L, input->JoystickTotal());
    } else {
        RaiseInvalidKey(L);
    }
    return 1;
}

// The state reaches the script as the enum's integer value. An Exception is caught here and passed
// to RaiseShort, so it doesn't unwind through Lua's own C frames.
int InputKeyState(lua_State* L) {
    const Input* input = CheckBox<Input>(L, 1, inputClass);
    const int code = CheckInt(L, 2);
    try {
        lua_pushinteger(L, static_cast<int>(input->KeyState(code)));
    } catch (const Exception& error) {
        RaiseShort(L, error);
    }
    return 1;
}

int InputMouseButton(lua_State* L) {
    const Input* input = CheckBox<Input>(L, 1, inputClass);
    const int mask = CheckInt(L, 2);
    lua_pushinteger(L, static_cast<int>(input->MouseButtonState(mask)));
    return 1;
}

// One index after the object: the lowest button of that joystick that went down this frame, or
// -1. Two (joystick, button): that button's state.
int InputJoystickButton(lua_State* L) {
    const Input* input = CheckBox<Input>(L, 1, inputClass);
    // The object itself is stack slot 1 and isn't counted: Input:JoystickButton(0, 3) has a top of
    // 3 and so 2 arguments.
    const int arguments = lua_gettop(L) - 1;
    if (arguments != 1 && arguments != 2)
        luaL_error(L, "JoystickButton takes a joystick index and an optional button index, got %d arguments",
                   arguments);
    const int joystick = CheckInt(L, 2);
    // The 0 is only a filler; with one argument the branch below never reads it.
    const int button = arguments == 2 ? CheckInt(L, 3) : 0;
    // Scripts name the joystick first, JoystickButtonState the button first: arguments (1, 4)
    // become JoystickButtonState(4, 1).
    try {
        if (arguments == 1)
            lua_pushinteger(L, input->LastJoystickButtonPressed(joystick));
        else
            lua_pushinteger(L, static_cast<int>(input->JoystickButtonState(button, joystick)));
    } catch (const Exception& error) {
        RaiseShort(L, error);
    }
    return 1;
}

// Empties the library's buffer of typed characters; reads no argument.
int InputClearKeyBuffer(lua_State*) {
    // The buffer is global in Allegro, so no Input box is needed. During a recording or a replay
    // this also discards the characters put there for the current frame.
    clear_keybuf();
    return 0;
}

// Direction::Max means no direction here. Either way exactly one value is pushed, which the fixed
// result count in InputJoystickDirection relies on.
void PushDirection(lua_State* L, Direction direction) {
    if (direction == Direction::Max)
        lua_pushnil(L);
    else
        lua_pushinteger(L, static_cast<int>(direction));
}

// With no joystick, one nil; otherwise vertical and horizontal direction (nil for none) and
// their two states.
int InputJoystickDirection(lua_State* L) {
    const Input* input = CheckBox<Input>(L, 1, inputClass);
    if (input->JoystickTotal() < 1) {
        lua_pushnil(L);
        return 1;
    }
    const JoystickDirections stick = input->JoystickDirection();
    // The push order is the order in which the script receives the results.
    PushDirection(L, stick.vertical);
    PushDirection(L, stick.horizontal);
    lua_pushinteger(L, static_cast<int>(stick.verticalState));
    lua_pushinteger(L, static_cast<int>(stick.horizontalState));
    return 4;
}

} // namespace

// The names are what scripts call. Lua's convention ends the list at the null pair, so a new
// method goes before it.
void RegisterInputClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__index", TOVIK_FN(InputIndex)},
                                {"KeyState", TOVIK_FN(InputKeyState)},
                                {"MouseButton", TOVIK_FN(InputMouseButton)},
                                {"JoystickButton", TOVIK_FN(InputJoystickButton)},
                                {"ClearKeyBuffer", TOVIK_FN(InputClearKeyBuffer)},
                                {"JoystickDirection", TOVIK_FN(InputJoystickDirection)},
                                {nullptr, nullptr}};
    RegisterClass(L, inputClass, methods, nullptr);
}

} // namespace script
