// The enumerations every script sees and the standard libraries the engine opens.
#include "script/Enumerations.h"

#include <initializer_list>

#include "core/Exception.h"
#include "script/ScriptHost.h"

namespace script {

namespace {

// Fills a Lua state with global tables of named integers and opens the standard libraries. The
// enumeration tables go through one helper that turns a list of name and value pairs into a
// global, while the key table is built from an array indexed by key code. Both use only the C API,
// so they need no library opened beforehand. Library opening runs every opener in protected mode,
// turns a Lua failure into a C++ exception, and last wraps the base library's print, which must
// exist by then. Nothing is kept on the C++ side: all results live in the Lua state.
struct Named {
    // Must not be null, since lua_setfield reads it as a C string. Lua keeps its own copy, so the
    // pointer need not outlast the call.
    const char* name;
    int value;
};

// Builds the table on the stack and publishes it only once it is filled. An empty list still gives
// an empty table, a repeated name keeps its last value, and a global already called `name` is
// replaced. The stack ends at the height it had on entry.
void SetEnumeration(lua_State* L, const char* name, std::initializer_list<Named> values) {
    lua_newtable(L);
    for (const Named& entry : values) {
        lua_pushinteger(L, entry.value);
        // The value sits at -1 and the table at -2. The call pops the value, which puts the table
        // back on top for the next entry.
        lua_setfield(L, -2, entry.name);
    }
    lua_setglobal(L, name);
}

// Key names by library key code; code 87 (the keypad asterisk) has none.
const char* const keyNames[128] = {nullptr,
                                   "A",
                                   "B",
                                   "C",
                                   "D",
                                   "E",
                                   "F",
                                   "G",
                                   "H",
                                   "I",
                                   "J",
                                   "K",
                                   "L",
                                   "M",
                                   "N",
                                   "O",
                                   "P",
                                   "Q",
                                   "R",
                                   "S",
                                   "T",
                                   "U",
                                   "V",
                                   "W",
                                   "X",
                                   "Y",
                                   "Z",
                                   "Number0",
                                   "Number1",
                                   "Number2",
                                   "Number3",
                                   "Number4",
                                   "Number5",
                                   "Number6",
                                   "Number7",
                                   "Number8",
                                   "Number9",
                                   "Pad0",
                                   "Pad1",
                                   "Pad2",
                                   "Pad3",
                                   "Pad4",
                                   "Pad5",
                                   "Pad6",
                                   "Pad7",
                                   "Pad8",
                                   "Pad9",
                                   "F1",
                                   "F2",
                                   "F3",
                                   "F4",
                                   "F5",
                                   "F6",
                                   "F7",
                                   "F8",
                                   "F9",
                                   "F10",
                                   "F11",
                                   "F12",
                                   "Esc",
                                   "Tilde",
                                   "Minus",
                                   "Equals",
                                   "Backspace",
                                   "Tab",
                                   "OpenBrace",
                                   "CloseBrace",
                                   "Enter",
                                   "Colon",
                                   "Quote",
                                   "Backslash",
                                   "Backslash2",
                                   "Comma",
                                   "Stop",
                                   "Slash",
                                   "Space",
                                   "Insert",
                                   "Delete",
                                   "Home",
                                   "End",
                                   "PageUp",
                                   "PageDown",
                                   "ArrowLeft",
                                   "ArrowRight",
                                   "ArrowUp",
                                   "ArrowDown",
                                   "PadSlash",
                                   nullptr,
                                   "PadMinus",
                                   "PadPlus",
                                   "PadDelete",
                                   "PadEnter",
                                   "PrintScreen",
                                   "Pause",
                                   "AbntC1",
                                   "Yen",
                                   "Kana",
                                   "Convert",
                                   "NoConvert",
                                   "At",
                                   "Circumflex",
                                   "Colon2",
                                   "Kanji",
                                   "PadEquals",
                                   "Backquote",
                                   "Semicolon",
                                   "Command",
                                   "Unknown1",
                                   "Unknown2",
                                   "Unknown3",
                                   "Unknown4",
                                   "Unknown5",
                                   "Unknown6",
                                   "Unknown7",
                                   "Unknown8",
                                   "LeftShift",
                                   "RightShift",
                                   "LeftControl",
                                   "RightControl",
                                   "Alt",
                                   "AltGr",
                                   "LeftWindows",
                                   "RightWindows",
                                   "Menu",
                                   "ScrollLock",
                                   "NumLock",
                                   "CapsLock",
                                   "Max"};

// Turns the array inside out: scripts look up a name and get its code, so Key.A is 1 and Key.Z is
// 26. The array position is the value, so inserting or removing an entry shifts every code after
// it.
void SetKeyTable(lua_State* L) {
    lua_newtable(L);
    // Starts at 1 because entry 0 has no name; 127 is the last index of the array and gives
    // Key.Max.
    for (int code = 1; code <= 127; ++code) {
        // Code 115 gets two names. "Modifiers" is added here and the array's own "LeftShift"
        // below, so both read 115 and mark where the run of shift, control and similar keys
        // starts.
        if (code == 115) {
            lua_pushinteger(L, code);
            lua_setfield(L, -2, "Modifiers");
        }
        // A null name must not reach lua_setfield, which needs a C string. Code 87 therefore
        // leaves a gap in the values and no field in the table.
        if (!keyNames[code]) continue;
        lua_pushinteger(L, code);
        lua_setfield(L, -2, keyNames[code]);
    }
    lua_setglobal(L, "Key");
}

} // namespace

void RegisterEnumerations(lua_State* L) {
    // Max is one past the last real value, so here it equals the number of entries before it: 3.
    // FontDrawType and Direction follow the same pattern, with 3 and 4.
    SetEnumeration(L, "DrawOrder", {{"First", 0}, {"Last", 1}, {"Normal", 2}, {"Max", 3}});
    SetEnumeration(L, "SampleWave", {{"Square", 0}, {"Sine", 1}, {"Triangle", 2}});
    SetEnumeration(L, "DialogType",
                   {{"Clear", 0},
                    {"Box", 1},
                    {"Bitmap", 2},
                    {"LeftLabel", 3},
                    {"CenterLabel", 4},
                    {"RightLabel", 5},
                    {"Button", 6},
                    {"Check", 7},
                    {"RadioButton", 8},
                    {"IconButton", 9},
                    {"EditBox", 10},
                    {"Textbox", 11}});
    // From Redraw on, and with Close as 1, each value is a separate bit, so different results can
    // be summed without ambiguity: Redraw + UsedCharacter is 2 + 16 = 18. Adding one value twice
    // breaks this, as 2 + 2 reads as RedrawSelf. A new entry needs the next free power of two,
    // 128.
    SetEnumeration(L, "DialogReturn",
                   {{"Ok", 0},
                    {"Close", 1},
                    {"Redraw", 2},
                    {"RedrawSelf", 4},
                    {"RequestFocus", 8},
                    {"UsedCharacter", 16},
                    {"RedrawAll", 32},
                    {"IgnoreMouse", 64}});
    SetEnumeration(L, "PrimitiveMode", {{"Lined", 0}, {"Filled", 1}});
    SetEnumeration(L, "FontDrawType", {{"Left", 0}, {"Right", 1}, {"Centered", 2}, {"Max", 3}});
    // JustPressed is 0, which Lua counts as true, so a script has to compare a state with these
    // names rather than test it directly.
    SetEnumeration(L, "ButtonState",
                   {{"JustPressed", 0}, {"JustReleased", 1}, {"Released", 2}, {"Pressed", 3}});
    // Single bits rather than a running count: Left and Middle together make 1 + 4 = 5, distinct
    // from any one button.
    SetEnumeration(L, "MouseButton", {{"Left", 1}, {"Right", 2}, {"Middle", 4}});
    SetEnumeration(L, "ControlType", {{"Keyboard", 0}, {"Joystick", 1}});
    SetEnumeration(L, "Direction", {{"Up", 0}, {"Down", 1}, {"Left", 2}, {"Right", 3}, {"Max", 4}});
    SetKeyTable(L);
}

namespace {
// print as the base library has it, then standard output flushed: it is block-buffered when it
// is not a terminal, and a game ended from outside would lose what it printed last.
int PrintAndFlush(lua_State* L) {
    // The original print travels as the closure's upvalue. Looking up the global instead would
    // find this function again and recurse without end.
    lua_pushvalue(L, lua_upvalueindex(1));
    // Moves the function below its arguments, as lua_call expects. For print(a, b) the stack
    // becomes print, a, b, its height is 3, and the call passes 3 - 1 = 2 arguments.
    lua_insert(L, 1);
    // Unprotected on purpose of passing errors on: one raised while printing goes straight to the
    // script that called print, and the flush is then skipped.
    lua_call(L, lua_gettop(L) - 1, 0);
    std::fflush(stdout);
    return 0;
}
} // namespace

// Stops at the first library that fails; those opened before it stay open and print is left
// unwrapped. On success and on failure alike the Lua stack returns to its height on entry.
void OpenStandardLibraries(lua_State* L) {
    const luaL_Reg libraries[] = {{LUA_LOADLIBNAME, luaopen_package}, {"", luaopen_base},
                                  {LUA_TABLIBNAME, luaopen_table},    {LUA_OSLIBNAME, luaopen_os},
                                  {LUA_STRLIBNAME, luaopen_string},   {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_DBLIBNAME, luaopen_debug}};
    for (const luaL_Reg& library : libraries) {
        lua_pushcfunction(L, library.func);
        lua_pushstring(L, library.name);
        // Lua 5.1 openers have to be called through Lua rather than directly from C, since they
        // may rely on the environment of a running C function. Results are dropped because the
        // openers register their tables themselves.
        if (lua_pcall(L, 1, 0, 0) != 0) {
            // The text is copied before the pop, because Lua may free the string once it leaves
            // the stack. ErrorText also copes with an error value that is not a string.
            std::string text = ErrorText(L, -1);
            lua_pop(L, 1);
            throw Exception(text, "Eeek!");
        }
    }
    // Has to follow the loop, as the base library is what defines print. lua_pushcclosure pops the
    // fetched function into the closure as upvalue 1, the slot PrintAndFlush reads.
    lua_getglobal(L, "print");
    lua_pushcclosure(L, PrintAndFlush, 1);
    lua_setglobal(L, "print");
}

} // namespace script
