// The script class `Bitmap`.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/Bitmap.h"
#include "graphics/Registration.h"
#include "script/Binding.h"
#include "script/Geometry.h"
#include "script/PointScript.h"

namespace {

constexpr const char* bitmapClass = "Bitmap";
constexpr const char* pointClass = "Point";
constexpr const char* rectangleClass = "Rectangle";

Bitmap& Self(lua_State* L) {
    return *script::CheckBox<Bitmap>(L, 1, bitmapClass);
}
Bitmap& Target(lua_State* L) {
    return *script::CheckBox<Bitmap>(L, 2, bitmapClass);
}
const Point& PointAt(lua_State* L, int position) {
    return *script::CheckBox<Point>(L, position, pointClass);
}
const Rectangle& RectangleAt(lua_State* L, int position) {
    return *script::CheckBox<Rectangle>(L, position, rectangleClass);
}

// Count integers from `first` on, read in order so that the first bad one is reported.
template <int Count> std::array<int, Count> Integers(lua_State* L, int first) {
    std::array<int, Count> values{};
    for (int i = 0; i < Count; ++i)
        values[i] = script::CheckInt(L, first + i);
    return values;
}

// Hands a new bitmap to the script in an owning box, and tells the collector what it costs.
void PushOwned(lua_State* L, std::unique_ptr<Bitmap> bitmap) {
    // Measured now because the pointer is empty after release, and released only once the box
    // holds the bitmap, so a push that throws does not leak it.
    const std::size_t bytes = bitmap->Bytes();
    script::PushObject(L, bitmap.get(), false, bitmapClass);
    bitmap.release();
    script::ReportExternalMemory(L, bytes);
}

int Create(lua_State* L) {
    std::unique_ptr<Bitmap> bitmap;
    try {
        // The type itself is tested because lua_isstring also accepts numbers, which would turn a
        // width into a file name.
        if (lua_type(L, 1) == LUA_TSTRING)
            bitmap = std::make_unique<Bitmap>(lua_tostring(L, 1));
        else {
            const int width = script::CheckInt(L, 1);
            const int height = script::CheckInt(L, 2);
            // Only a call with exactly two arguments gets colour 0; a third argument, even nil,
            // has to pass CheckInt.
            const int colour = lua_gettop(L) == 2 ? 0 : script::CheckInt(L, 3);
            bitmap = std::make_unique<Bitmap>(width, height, colour);
        }
    } catch (const Exception& error) {
        // This must not return: bitmap is still empty here and PushOwned would dereference it.
        script::RaiseShort(L, error);
    }
    PushOwned(L, std::move(bitmap));
    return 1;
}

int Index(lua_State* L) {
    Bitmap& self = Self(L);
    const std::string_view key = script::CheckKey(L);
    if (script::FindInMetatable(L)) return 1;
    if (key == "Width") {
        lua_pushinteger(L, self.Width());
    } else if (key == "Height") {
        lua_pushinteger(L, self.Height());
    } else if (key == "Clipping") {
        const Bitmap::Clip& clip = self.Clipping();
        // Built from the four stored numbers, so changing the result leaves the clip alone; a
        // script has to assign Clipping to move it. The far corner is inclusive: a new 640 x 480
        // bitmap reads 0, 0, 639, 479.
        script::PushRectangle(L, Rectangle{clip.x, clip.y, clip.width, clip.height});
    } else if (key == "Copy") {
        std::unique_ptr<Bitmap> copy;
        try {
            // The false asks for a copy of the pixels in a new surface, so every read of Copy
            // makes another bitmap. The clip does not come along: the new one covers its whole
            // surface.
            copy = std::make_unique<Bitmap>(self.Surface(), false);
        } catch (const Exception& error) {
            script::RaiseShort(L, error);
        }
        PushOwned(L, std::move(copy));
    } else {
        script::RaiseInvalidKey(L, "%s is an invalid key");
    }
    return 1;
}

int NewIndex(lua_State* L) {
    Bitmap& self = Self(L);
    const std::string_view key = luaL_checklstring(L, 2, nullptr);
    // The only writable key. It is checked before the value, so a wrong key is reported even when
    // the value is bad too.
    if (key != "Clipping") script::RaiseInvalidKey(L, "%s is an invalid key");
    const Rectangle& r = RectangleAt(L, 3);
    self.SetClipping({r.x, r.y, r.width, r.height});
    return 0;
}

int BlitTo(lua_State* L) {
    const Bitmap& self = Self(L);
    Bitmap& target = Target(L);
    const int count = lua_gettop(L);
    // The number of arguments, self and target included, picks the form: whole bitmap, source
    // point or rectangle, rectangle and point, then four or six integers.
    switch (count) {
    case 2:
        self.BlitTo(target, 0, 0, 0, 0, self.Width(), self.Height());
        break;
    case 3:
        if (script::IsClass(L, 3, pointClass)) {
            const Point& p = PointAt(L, 3);
            // The full size is passed although the source starts at p; Bitmap::BlitTo trims the
            // rest. From x = 100 in a bitmap 640 wide, at most 540 columns remain.
            self.BlitTo(target, p.x, p.y, 0, 0, self.Width(), self.Height());
        } else {
            const Rectangle& r = RectangleAt(L, 3);
            // Width and height are plain sizes here, while clipping and DrawPrimitive take them as
            // the distance to an inclusive corner: a width of 10 copies 10 columns but draws a
            // rectangle 11 wide.
            self.BlitTo(target, r.x, r.y, 0, 0, r.width, r.height);
        }
        break;
    case 4: {
        const Rectangle& r = RectangleAt(L, 3);
        const Point& p = PointAt(L, 4);
        self.BlitTo(target, r.x, r.y, p.x, p.y, r.width, r.height);
        break;
    }
    case 6: {
        const auto v = Integers<4>(L, 3);
        // Source corner, then size; the destination stays at 0, 0. The eight-argument form puts
        // the destination between the two.
        self.BlitTo(target, v[0], v[1], 0, 0, v[2], v[3]);
        break;
    }
    case 8: {
        const auto v = Integers<6>(L, 3);
        self.BlitTo(target, v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
    }
    default:
        luaL_error(L, "%d arguments is invalid", count);
    }
    return 0;
}

int Clear(lua_State* L) {
    Bitmap& self = Self(L);
    self.Clear(lua_gettop(L) == 1 ? 0 : script::CheckInt(L, 2));
    return 0;
}

// The position of Draw and DrawTrans: a Point, or two integers. False for any other count.
bool ReadPosition(lua_State* L, int& x, int& y) {
    // The counts include the bitmap and its target, so 3 means one Point and 4 means two integers.
    if (lua_gettop(L) == 3) {
        const Point& p = PointAt(L, 3);
        x = p.x;
        y = p.y;
        return true;
    }
    if (lua_gettop(L) == 4) {
        x = script::CheckInt(L, 3);
        y = script::CheckInt(L, 4);
        return true;
    }
    return false;
}

int Draw(lua_State* L) {
    const Bitmap& self = Self(L);
    Bitmap& target = Target(L);
    int x = 0, y = 0;
    if (!ReadPosition(L, x, y)) luaL_error(L, "%d arguments is too many/little", lua_gettop(L));
    self.DrawTo(target, x, y);
    return 0;
}

int DrawTrans(lua_State* L) {
    const Bitmap& self = Self(L);
    Bitmap& target = Target(L);
    int x = 0, y = 0;
    if (!ReadPosition(L, x, y)) luaL_error(L, "%d arguments are too many/little", lua_gettop(L));
    self.DrawTransTo(target, x, y);
    return 0;
}

// Draws rectangle `r` (argument 2) with the colour at 4 and the mode at 3, read in that order.
void DrawRectangleArgument(lua_State* L, Bitmap& self, const Rectangle& r) {
    const int colour = script::CheckInt(L, 4);
    const int mode = script::CheckInt(L, 3);
    // A bad mode leaves as an engine error in the description form.
    self.DrawRectangle({r.x, r.y, r.width, r.height}, mode, colour);
}

int DrawPrimitive(lua_State* L) {
    Bitmap& self = Self(L);
    // A box answers by the class it was made for: one look at it settles both questions.
    if (const script::Box* box = script::ToBox(L, 2, rectangleClass); box && !script::IsStale(box)) {
        DrawRectangleArgument(L, self, *static_cast<const Rectangle*>(box->object));
        return 0;
    }
    if (script::IsClass(L, 2, pointClass)) {
        const Point& p = PointAt(L, 2);
        // The count tells a point from a line: up to three arguments mean a point with its colour
        // at 3, more mean a second point at 3 and the colour at 4.
        if (lua_gettop(L) <= 3) {
            self.DrawPoint(p.x, p.y, script::CheckInt(L, 3));
        } else {
            const Point& q = PointAt(L, 3);
            self.DrawLine(p.x, p.y, q.x, q.y, script::CheckInt(L, 4));
        }
    } else if (script::IsClass(L, 2, rectangleClass)) {
        // A box the first test turned down, such as a stale one, can still arrive here;
        // RectangleAt checks it again before it is used.
        DrawRectangleArgument(L, self, RectangleAt(L, 2));
    }
    return 0;
}

int Collect(lua_State* L) {
    return script::CollectBox<Bitmap>(L, bitmapClass);
}

} // namespace

void script::RegisterBitmapClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__index", TOVIK_FN(Index)},
                                {"__newindex", TOVIK_FN(NewIndex)},
                                {"__gc", TOVIK_FN(Collect)},
                                {"BlitTo", TOVIK_FN(BlitTo)},
                                {"Clear", TOVIK_FN(Clear)},
                                {"Draw", TOVIK_FN(Draw)},
                                {"DrawTrans", TOVIK_FN(DrawTrans)},
                                {"DrawPrimitive", TOVIK_FN(DrawPrimitive)},
                                {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Create", TOVIK_FN(Create)}, {nullptr, nullptr}};
    RegisterClass(L, bitmapClass, methods, statics);
}
