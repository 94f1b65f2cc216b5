// The script class `SpriteSheet`.
#include <memory>
#include <string>

#include "graphics/Bitmap.h"
#include "graphics/Registration.h"
#include "graphics/SpriteSheet.h"
#include "script/Binding.h"
#include "script/PointScript.h"

namespace {

// The name Create and the checks on a sheet argument share with RegisterSpriteSheetClass; they
// must stay the same string, or a pushed sheet would not match its class.
constexpr const char* sheetClass = "SpriteSheet";
constexpr const char* bitmapClass = "Bitmap";

SpriteSheet& Self(lua_State* L) {
    return *script::CheckBox<SpriteSheet>(L, 1, sheetClass);
}

int Create(lua_State* L) {
    // Argument 1 is checked before the numbers are read, so a wrong bitmap is reported ahead of a
    // wrong size. The pointer itself is taken afresh below, once both sizes are known.
    script::CheckBox<Bitmap>(L, 1, bitmapClass);
    const int frameWidth = script::CheckInt(L, 2);
    const int frameHeight = script::CheckInt(L, 3);
    std::unique_ptr<SpriteSheet> sheet;
    try {
        sheet = std::make_unique<SpriteSheet>(*script::CheckBox<Bitmap>(L, 1, bitmapClass), frameWidth,
                                              frameHeight);
    } catch (const Exception& error) {
        script::RaiseShort(L, error);
    }
    script::PushObject(L, sheet.get(), false, sheetClass);
    // Given up after the push has returned: until then the unique_ptr still owns the sheet and
    // would delete it if the push did not complete.
    sheet.release();
    // The sheet's box keeps the bitmap's box, so the bitmap lives as long as the sheet is held.
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, 1);
    // Pops the table and leaves the sheet's box on top of the stack, which is the one value
    // returned.
    lua_setfenv(L, -2);
    return 1;
}

int ToString(lua_State* L) {
    lua_pushfstring(L, "sprite sheet: %p", static_cast<const void*>(&Self(L)));
    return 1;
}

int Index(lua_State* L) {
    const SpriteSheet& self = Self(L);
    const std::string key = script::CheckKey(L);
    // Methods are looked up before the properties, so a metatable entry would hide a property of
    // the same name.
    if (script::PushMetatableEntry(L)) return 1;
    int value = 0;
    try {
        if (key == "Frames")
            value = self.Frames();
        else if (key == "FrameWidth")
            value = self.FrameWidth();
        else if (key == "FrameHeight")
            value = self.FrameHeight();
        else
            script::RaiseInvalidKey(L);
    } catch (const Exception& error) {
        script::RaiseShort(L, error);
    }
    lua_pushinteger(L, value);
    return 1;
}

// Draw and DrawTrans: target, frame, x, y, then the optional flips.
int DrawFrame(lua_State* L, bool blended) {
    // Checks the sheet first so that errors follow argument order; the sheet is fetched again for
    // the call itself.
    Self(L);
    script::CheckBox<Bitmap>(L, 2, bitmapClass);
    const int frame = script::CheckInt(L, 3);
    const int x = script::CheckInt(L, 4);
    const int y = script::CheckInt(L, 5);
    // An omitted flip reads as false. Lua's truth rules apply, so the number 0 counts as true and
    // flips the frame.
    const bool flipX = lua_toboolean(L, 6), flipY = lua_toboolean(L, 7);
    Bitmap& target = *script::CheckBox<Bitmap>(L, 2, bitmapClass);
    try {
        Self(L).Draw(target, frame, x, y, flipX, flipY, blended);
    } catch (const Exception& error) {
        script::RaiseShort(L, error);
    }
    return 0;
}
int Draw(lua_State* L) {
    return DrawFrame(L, false);
}
int DrawTrans(lua_State* L) {
    return DrawFrame(L, true);
}

int Frame(lua_State* L) {
    Self(L);
    const int frame = script::CheckInt(L, 2);
    Rectangle area;
    try {
        // FrameArea throws for a frame outside the sheet, and the catch turns that into a script
        // error, so the push below sees a filled rectangle.
        area = Self(L).FrameArea(frame);
    } catch (const Exception& error) {
        script::RaiseShort(L, error);
    }
    script::PushRectangle(L, area);
    return 1;
}

int Collect(lua_State* L) {
    return script::CollectBox<SpriteSheet>(L, sheetClass);
}

} // namespace

// Metamethods and methods go in one list, and Create in the other, since it is called without a
// sheet. Both lists end with a null pair.
void script::RegisterSpriteSheetClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__tostring", TOVIK_FN(ToString)},
                                {"__gc", TOVIK_FN(Collect)},
                                {"__index", TOVIK_FN(Index)},
                                {"Draw", TOVIK_FN(Draw)},
                                {"DrawTrans", TOVIK_FN(DrawTrans)},
                                {"Frame", TOVIK_FN(Frame)},
                                {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Create", TOVIK_FN(Create)}, {nullptr, nullptr}};
    RegisterClass(L, sheetClass, methods, statics);
}
