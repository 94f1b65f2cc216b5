// The script class `Font`.
#include <memory>
#include <string>

#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "graphics/Registration.h"
#include "graphics/TrueTypeFont.h"
#include "script/Binding.h"
#include "script/Geometry.h"

namespace {

// Lets Lua scripts create fonts, measure text and draw it into bitmaps. Create loads a font and
// hands it to a script object; the other entry points take that object as argument 1 and get back
// to the font through Self. Drawing calls turn their stack arguments into plain values first, then
// pass them to the font, which does the layout and clipping. Load failures and unknown draw types
// come up as C++ exceptions and are raised again as script errors.
constexpr const char* fontClass = "Font";
constexpr const char* bitmapClass = "Bitmap";
constexpr const char* pointClass = "Point";

// The background that writes only the glyph pixels.
constexpr int noBackground = -1;

const Font& Self(lua_State* L) {
    return *script::CheckBox<Font>(L, 1, fontClass);
}
int Create(lua_State* L) {
    const std::string path = script::CheckString(L, 1);
    // The size a TrueType or OpenType font is drawn at; other fonts have their own.
    int pixelSize = Font::defaultPixelSize;
    // A nil counts as absent, so Create(path, nil, 65) keeps the size of 16 and still starts the
    // glyph boxes at character 65.
    if (!lua_isnoneornil(L, 2)) {
        pixelSize = script::CheckInt(L, 2);
        if (pixelSize < graphics::minFontPixels || pixelSize > graphics::maxFontPixels)
            luaL_error(L, "font size %d is not between %d and %d pixels", pixelSize, graphics::minFontPixels,
                       graphics::maxFontPixels);
    }
    // The character of a font image's first glyph box; other fonts place their own glyphs.
    long firstCharacter = Font::defaultFirstCharacter;
    if (!lua_isnoneornil(L, 3)) {
        firstCharacter = script::CheckInt(L, 3);
        // Only the first box is bounded here. The box count is known once the image is loaded, so
        // a run that passes the last character, such as two boxes from 1114111, makes the
        // constructor throw instead.
        if (firstCharacter < 1 || firstCharacter > Font::lastCharacter)
            luaL_error(L, "first character %d is not between 1 and %d", static_cast<int>(firstCharacter),
                       static_cast<int>(Font::lastCharacter));
    }
    std::unique_ptr<Font> font;
    try {
        font = std::make_unique<Font>(path, pixelSize, firstCharacter);
    } catch (const Exception& error) {
        script::RaiseShort(L, error);
    }
    script::PushObject(L, font.get(), false, fontClass);
    // Ownership is given up only after the push, so the unique_ptr still holds the font while the
    // script object is being made.
    font.release();
    return 1;
}

int ToString(lua_State* L) {
    lua_pushfstring(L, "font: %p", static_cast<const void*>(&Self(L)));
    return 1;
}

int Index(lua_State* L) {
    const Font& self = Self(L);
    const std::string key = luaL_checklstring(L, 2, nullptr);
    // Metatable entries win, which is how font:Draw finds its method; only a name not found there
    // is compared with Height.
    if (script::PushMetatableEntry(L)) return 1;
    if (key != "Height") script::RaiseInvalidKey(L);
    lua_pushinteger(L, self.Height());
    return 1;
}

int Draw(lua_State* L) {
    // Every argument is read before the objects are fetched: reading the text can run script code.
    Self(L);
    script::CheckBox<Bitmap>(L, 2, bitmapClass);
    const int type = script::CheckInt(L, 3);
    const int count = lua_gettop(L);
    int x = 0, y = 0, colour = 0, background = noBackground;
    // Counts include the font itself. Font, bitmap, type, point, colour and text make 6; a
    // background before the text makes 7. Separate x and y also give 7 without a background, so
    // the class of argument 4 decides between the two.
    if (count == 6 || (count == 7 && script::IsClass(L, 4, pointClass))) {
        const Point& p = *script::CheckBox<Point>(L, 4, pointClass);
        x = p.x;
        y = p.y;
        colour = script::CheckInt(L, 5);
        if (count == 7) background = script::CheckInt(L, 6);
    } else if (count == 7 || count == 8) {
        x = script::CheckInt(L, 4);
        y = script::CheckInt(L, 5);
        colour = script::CheckInt(L, 6);
        if (count == 8) background = script::CheckInt(L, 7);
    } else {
        luaL_error(L, "invalid arguments");
    }
    // The text is last in every form, so its index is the argument count.
    const std::string text = script::CheckString(L, count);
    const Font& self = Self(L);
    Bitmap& target = *script::CheckBox<Bitmap>(L, 2, bitmapClass);
    try {
        self.WriteLine(text, background, x, type, target, y, colour);
    } catch (const Exception& error) {
        script::RaiseShort(L, error);
    }
    return 0;
}

int DrawJustified(lua_State* L) {
    Self(L);
    script::CheckBox<Bitmap>(L, 2, bitmapClass);
    const int count = lua_gettop(L);
    // Any other count draws nothing and raises no error, unlike Draw.
    if (count != 8 && count != 9) return 0;
    const int x1 = script::CheckInt(L, 3), x2 = script::CheckInt(L, 4), y = script::CheckInt(L, 5),
              diff = script::CheckInt(L, 6);
    const int colour = script::CheckInt(L, 7);
    const int background = count == 9 ? script::CheckInt(L, 8) : noBackground;
    const std::string text = script::CheckString(L, count);
    // No try block is needed for a bad draw type, since WriteJustified passes only Left to
    // WriteLine.
    Self(L).WriteJustified(*script::CheckBox<Bitmap>(L, 2, bitmapClass), text, x1, x2, y, diff, colour,
                           background);
    return 0;
}

int Measure(lua_State* L) {
    Self(L);
    const std::string text = script::CheckString(L, 2);
    lua_pushinteger(L, Self(L).Measure(text));
    return 1;
}

int Collect(lua_State* L) {
    return script::CollectBox<Font>(L, fontClass);
}

} // namespace

void script::RegisterFontClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__tostring", TOVIK_FN(ToString)},
                                {"__gc", TOVIK_FN(Collect)},
                                {"__index", TOVIK_FN(Index)},
                                {"Draw", TOVIK_FN(Draw)},
                                {"DrawJustified", TOVIK_FN(DrawJustified)},
                                {"Measure", TOVIK_FN(Measure)},
                                {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Create", TOVIK_FN(Create)}, {nullptr, nullptr}};
    RegisterClass(L, fontClass, methods, statics);
}
