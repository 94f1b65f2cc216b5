// The script class `DialogArray`: a compiled dialog, run modally or stepped once a frame.
#include <lua.hpp>

#include <climits>
#include <string>

#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "gui/DialogArray.h"
#include "gui/Registration.h"
#include "script/Binding.h"

namespace {

constexpr const char* arrayClass = "DialogArray";
constexpr const char* dialogClass = "Dialog";
constexpr const char* bitmapClass = "Bitmap";
constexpr const char* fontClass = "Font";

// Reads the receiver from stack slot 1. Setters call it after their value arguments have been
// checked, so a bad value raises its error before the dialog is touched.
gui::DialogArray& Self(lua_State* L) {
    return *script::CheckBox<gui::DialogArray>(L, 1, arrayClass);
}

// The box of the receiver, whose lifeline guards the boxes of its elements.
const script::Box& SelfBox(lua_State* L) {
    return *script::CheckBoxRaw(L, 1, arrayClass);
}

// A borrowed box of an object with a lifeline, or a box holding none; the lifeline is read
// before the push allocates.
template <class T> void PushWatched(lua_State* L, T* object, const char* className) {
    // The flag and the lifeline numbers go together: a null object gives a guard marked as having
    // no lifeline, with zeros for index and generation, so nothing is read through the null
    // pointer.
    const script::Box guard{className,
                            object,
                            true,
                            object != nullptr,
                            object ? object->lifeline.Index() : 0,
                            object ? object->lifeline.Generation() : 0};
    script::PushBoxGuardedLike(L, object, true, className, guard);
}

int ToString(lua_State* L) {
    const int count = Self(L).Count();
    // The address printed is that of the Lua userdata, not of the DialogArray behind it.
    lua_pushfstring(L, "Dialog Array [%d elements] (%p)", count, lua_touserdata(L, 1));
    return 1;
}

int Collect(lua_State* L) {
    return script::CollectBox<gui::DialogArray>(L, arrayClass);
}

int Index(lua_State* L) {
    // The type is tested with lua_type because luaL_checkinteger also accepts numeric strings:
    // array["1"] is looked up as a member name, array[1] as an element.
    if (lua_type(L, 2) != LUA_TSTRING) {
        const lua_Integer index = luaL_checkinteger(L, 2);
        gui::DialogArray& self = Self(L);
        DIALOG* element = nullptr;
        try {
            element = &self.At(index);
        } catch (const Exception& error) {
            // The index is formatted as text first, since lua_Integer can be wider than the int
            // that a %d would take.
            const std::string where = std::to_string(index);
            luaL_error(L, "%s is out o' bounds: %s", where.c_str(), error.what());
        }
        // A DIALOG record carries no lifeline, so the element's box takes its guard from the
        // array's box. It is borrowed: collecting it leaves the element to the array.
        script::PushBoxGuardedLike(L, element, true, dialogClass, SelfBox(L));
        return 1;
    }
    const std::string key = lua_tostring(L, 2);
    // The metatable is asked before the properties, which is how the registered methods are
    // reached; an entry there wins over a property of the same name.
    if (script::PushMetatableEntry(L)) return 1;
    gui::DialogArray& self = Self(L);
    if (key == "Foreground")
        lua_pushinteger(L, self.Foreground());
    else if (key == "Background")
        lua_pushinteger(L, self.Background());
    else if (key == "Font")
        PushWatched(L, self.GetFont(), fontClass);
    else if (key == "Buffer")
        PushWatched(L, self.GetBuffer(), bitmapClass);
    else
        script::RaiseInvalidKey(L);
    return 1;
}

int NewIndex(lua_State* L) {
    const std::string key = luaL_checklstring(L, 2, nullptr);
    if (key == "ForegroundColor") {
        const int colour = script::CheckInt(L, 3);
        Self(L).SetForeground(colour);
    } else if (key == "BackgroundColor") {
        const int colour = script::CheckInt(L, 3);
        Self(L).SetBackground(colour);
    } else if (key == "Buffer") {
        Bitmap* bitmap = script::CheckBox<Bitmap>(L, 3, bitmapClass);
        Self(L).SetBuffer(bitmap);
    } else {
        // Called only for its check, so that a wrong receiver is reported ahead of an unknown key.
        Self(L);
        script::RaiseInvalidKey(L, "%s is an invalid key");
    }
    return 0;
}

int SetFont(lua_State* L) {
    Font* font = script::CheckBox<Font>(L, 2, fontClass);
    // A missing third argument reads as false: the array then uses the font while the script's box
    // keeps owning it.
    const bool own = lua_toboolean(L, 3) != 0;
    gui::DialogArray& self = Self(L);
    // A click function can reach this method while its own dialog is on screen, so the font is not
    // changed during a run.
    if (self.IsRunning()) luaL_error(L, "the dialog is running");
    script::Box* box = script::CheckBoxRaw(L, 2, fontClass);
    // Only a font the script owns can be handed over: one the engine or another array owns
    // would be destroyed twice.
    if (own && box->borrowed && !self.Owns(font)) luaL_error(L, "font is already owned");
    // The hand-over comes after the checks that can raise, so a refused call leaves the font with
    // the script. A borrowed box gets this far only when this array already owns the font, as when
    // the same font is set twice.
    if (own) script::Adopt(box);
    self.SetFont(font, own);
    return 0;
}

// Raises the error a click function failed with; it is on top of the stack.
void RaiseClickFailure(lua_State* L, const gui::DialogArray::Outcome& outcome) {
    if (outcome.clickFailed) lua_error(L);
}

// The three ways of running a dialog share their checks.
template <gui::DialogArray::Outcome (gui::DialogArray::*Run)(void*)> int RunDialog(lua_State* L) {
    gui::DialogArray& self = Self(L);
    if (self.IsRunning()) luaL_error(L, "the dialog is already running");
    // Room for a click function's error value, which stays on this stack until the run is over.
    luaL_checkstack(L, 4, "no room to run the dialog");
    // This Lua thread is passed along as the caller. A failing click function leaves its error
    // value on this stack, and it is raised only here, after the run has returned, because a Lua
    // error must not unwind through the library's own frames.
    const gui::DialogArray::Outcome outcome = (self.*Run)(L);
    RaiseClickFailure(L, outcome);
    return outcome.result;
}

int Update(lua_State* L) {
    const int running = RunDialog<&gui::DialogArray::Update>(L);
    // The numeric outcome becomes a boolean: any result other than 0 reads as true in the script.
    lua_pushboolean(L, running);
    return 1;
}

int DoDialog(lua_State* L) {
    lua_pushinteger(L, RunDialog<&gui::DialogArray::DoDialog>(L));
    return 1;
}

int Popup(lua_State* L) {
    lua_pushinteger(L, RunDialog<&gui::DialogArray::Popup>(L));
    return 1;
}

int ReInitialize(lua_State* L) {
    gui::DialogArray& self = Self(L);
    if (self.IsRunning()) luaL_error(L, "the dialog is already running");
    self.ReInitialize();
    return 0;
}

int Redraw(lua_State* L) {
    Self(L).Redraw();
    return 0;
}

int SetColors(lua_State* L) {
    // Both colours are read before either is set, so a bad background does not leave a new
    // foreground behind.
    const int fg = script::CheckInt(L, 2);
    const int bg = script::CheckInt(L, 3);
    Self(L).SetColors(fg, bg);
    return 0;
}

int Center(lua_State* L) {
    Self(L).Center();
    return 0;
}

// A Key code as the shortcut character the library's alert box expects.
int Shortcut(lua_State* L, int position) {
    // Key code 1 becomes 65, the character A. The sum is done unsigned so that a code near INT_MAX
    // wraps instead of overflowing a signed int.
    return static_cast<int>(static_cast<unsigned>(script::CheckInt(L, position)) + 64u);
}

int Alert(lua_State* L) {
    const int count = lua_gettop(L);
    // The count includes the receiver: 4 is text, one button and its key; 6 is text, two buttons
    // and then their two keys.
    if (count != 4 && count != 6) luaL_error(L, "invalid argument total");
    const std::string text = script::CheckString(L, 2);
    const std::string first = script::CheckString(L, 3);
    int result;
    if (count == 4) {
        const int key = Shortcut(L, 4);
        result = Self(L).Alert(text, first, nullptr, key, 0);
    } else {
        const std::string second = script::CheckString(L, 4);
        const int firstKey = Shortcut(L, 5);
        const int secondKey = Shortcut(L, 6);
        result = Self(L).Alert(text, first, &second, firstKey, secondKey);
    }
    lua_pushinteger(L, result);
    return 1;
}

} // namespace

void script::RegisterDialogArrayClass(lua_State* L) {
    // Index stands in as __index, so the named methods here are found through its metatable lookup
    // rather than directly.
    const luaL_Reg methods[] = {{"__tostring", TOVIK_FN(ToString)},
                                {"__gc", TOVIK_FN(Collect)},
                                {"__index", TOVIK_FN(Index)},
                                {"__newindex", TOVIK_FN(NewIndex)},
                                {"SetFont", TOVIK_FN(SetFont)},
                                {"Update", TOVIK_FN(Update)},
                                {"DoDialog", TOVIK_FN(DoDialog)},
                                {"Popup", TOVIK_FN(Popup)},
                                {"ReInitialize", TOVIK_FN(ReInitialize)},
                                {"Redraw", TOVIK_FN(Redraw)},
                                {"SetColors", TOVIK_FN(SetColors)},
                                {"Center", TOVIK_FN(Center)},
                                {"Alert", TOVIK_FN(Alert)},
                                {nullptr, nullptr}};
    // No statics are registered, so the class has no Create of its own; a script gets an array
    // from the Compile method of DialogBuilder.
    RegisterClass(L, arrayClass, methods, nullptr);
}
