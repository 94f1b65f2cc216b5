// The script classes `Point` and `Rectangle`.
#include <cstring>
#include <memory>

#include "script/Binding.h"
#include "script/Geometry.h"
#include "script/PointScript.h"
#include "script/Registration.h"

namespace {

// Lets scripts create, read, change and compare points and rectangles. The values live on the C++
// heap inside Lua boxes made by PushBox; the script functions fetch them with CheckBox, read or
// change them in place, and return plain values or new boxes. Point arithmetic copies its operands
// and pushes a new Point. The box owns its object, and the __gc methods hand it to CollectBox. The
// two class names are used for registering, pushing and checking alike, so these must keep
// agreeing.
constexpr const char* pointClass = "Point";
constexpr const char* rectangleClass = "Rectangle";

// Points

int PointCreate(lua_State* L) {
    const int count = lua_gettop(L);
    Point point;
    // Missing coordinates stay 0, so Create(5) gives (5, 0).
    if (count >= 1) point.x = script::CheckInt(L, 1);
    if (count >= 2) point.y = script::CheckInt(L, 2);
    script::PushPoint(L, point);
    return 1;
}

// The field a key names: a one-letter compare instead of a string compare per field.
std::int32_t* PointField(Point& point, const char* key) {
    // The first test keeps key[1] from being read beyond the end of an empty key; the second
    // refuses longer keys such as XY.
    if (key[0] != '\0' && key[1] == '\0') {
        if (key[0] == 'X') return &point.x;
        if (key[0] == 'Y') return &point.y;
    }
    return nullptr;
}

int PointIndex(lua_State* L) {
    Point& point = *script::CheckBox<Point>(L, 1, pointClass);
    const char* key = script::CheckKey(L);
    // The metatable is searched first, so a class entry named X would hide the coordinate.
    if (script::FindInMetatable(L)) return 1;
    std::int32_t* field = PointField(point, key);
    // RaiseInvalidKey must not return, as the next line dereferences field.
    if (!field) script::RaiseInvalidKey(L, "%s is not a valid index");
    lua_pushinteger(L, *field);
    return 1;
}

// Changes the boxed point itself, so other script variables holding the same box see the new
// value. An unknown key raises an error before the value is looked at.
int PointNewIndex(lua_State* L) {
    Point& point = *script::CheckBox<Point>(L, 1, pointClass);
    std::int32_t* field = PointField(point, script::CheckKey(L));
    if (!field) script::RaiseInvalidKey(L, "%s is not a valid index");
    *field = script::CheckInt(L, 3);
    return 0;
}

int PointToString(lua_State* L) {
    const Point& point = *script::CheckBox<Point>(L, 1, pointClass);
    lua_pushfstring(L, "(%d, %d)", point.x, point.y);
    return 1;
}

// Works on x and y separately, with results that wrap: 2147483647 + 1 gives -2147483648. Division
// cuts toward zero, so (6, 9) / (4, -2) is (1, -4). Both operands are fetched as Points; there is
// no scaling by a plain number.
template <std::int32_t (*Operation)(std::int32_t, std::int32_t), bool isDivision = false>
int PointArithmetic(lua_State* L) {
    const Point a = *script::CheckBox<Point>(L, 1, pointClass);
    const Point b = *script::CheckBox<Point>(L, 2, pointClass);
    // Divide requires a nonzero divisor, so a zero in either coordinate fails the whole division.
    if (isDivision && (b.x == 0 || b.y == 0)) luaL_error(L, "division by zero");
    script::PushPoint(L, Point{Operation(a.x, b.x), Operation(a.y, b.y)});
    return 1;
}

// The comparison must hold for both coordinates, so some points have no order: of (1, 5) and (2,
// 3) neither is less than or equal to the other. That is why __le is registered beside __lt:
// deriving a <= b as not (b < a) would give true here.
template <class Compare> int PointCompare(lua_State* L) {
    const Point a = *script::CheckBox<Point>(L, 1, pointClass);
    const Point b = *script::CheckBox<Point>(L, 2, pointClass);
    const Compare compare;
    lua_pushboolean(L, compare(a.x, b.x) && compare(a.y, b.y));
    return 1;
}

int PointCollect(lua_State* L) {
    return script::CollectBox<Point>(L, pointClass);
}

// Rectangles

int RectangleCreate(lua_State* L) {
    // Counted before the box is pushed, which would add one. The arguments keep their positions 1
    // to 4 beneath it.
    const int count = lua_gettop(L);
    auto owner = std::make_unique<Rectangle>();
    Rectangle* rectangle = owner.get();
    // The box is pushed before the arguments are read, so if CheckInt raises an error the
    // rectangle already belongs to Lua and is left to its collector.
    script::PushBox(L, rectangle, false, rectangleClass, nullptr, &script::DeleteObject<Rectangle>);
    owner.release(); // the box owns it now
    // Arguments count in pairs: Create(1, 2, 3) sets x and y and leaves width and height 0.
    if (count >= 2) {
        rectangle->x = script::CheckInt(L, 1);
        rectangle->y = script::CheckInt(L, 2);
    }
    if (count >= 4) {
        rectangle->width = script::CheckInt(L, 3);
        rectangle->height = script::CheckInt(L, 4);
    }
    return 1;
}

// The first letter picks the one candidate, so at most one string compare is made. XY gives null
// here, which is why the callers handle it beforehand.
std::int32_t* RectangleField(Rectangle& rectangle, const char* key) {
    switch (key[0]) {
    case 'X':
        return key[1] == '\0' ? &rectangle.x : nullptr;
    case 'Y':
        return key[1] == '\0' ? &rectangle.y : nullptr;
    case 'W':
        return !std::strcmp(key, "Width") ? &rectangle.width : nullptr;
    case 'H':
        return !std::strcmp(key, "Height") ? &rectangle.height : nullptr;
    default:
        return nullptr;
    }
}

int RectangleIndex(lua_State* L) {
    Rectangle& rectangle = *script::CheckBox<Rectangle>(L, 1, rectangleClass);
    const char* key = script::CheckKey(L);
    if (script::FindInMetatable(L)) return 1;
    if (!std::strcmp(key, "XY")) {
        // This is a copy: setting X on the returned Point leaves the rectangle where it was.
        // Moving it takes an assignment to XY, X or Y of the rectangle.
        script::PushPoint(L, Point{rectangle.x, rectangle.y});
        return 1;
    }
    std::int32_t* field = RectangleField(rectangle, key);
    if (!field) script::RaiseInvalidKey(L);
    lua_pushinteger(L, *field);
    return 1;
}

int RectangleNewIndex(lua_State* L) {
    Rectangle& rectangle = *script::CheckBox<Rectangle>(L, 1, rectangleClass);
    const char* key = script::CheckKey(L);
    if (!std::strcmp(key, "XY")) {
        // The point is checked before either coordinate is written, and its values are copied, so
        // the two objects stay independent.
        const Point& point = *script::CheckBox<Point>(L, 3, pointClass);
        rectangle.x = point.x;
        rectangle.y = point.y;
        return 0;
    }
    std::int32_t* field = RectangleField(rectangle, key);
    if (!field) script::RaiseInvalidKey(L);
    *field = script::CheckInt(L, 3);
    return 0;
}

int RectangleToString(lua_State* L) {
    const Rectangle& r = *script::CheckBox<Rectangle>(L, 1, rectangleClass);
    lua_pushfstring(L, "(%d, %d) [%d x %d]", r.x, r.y, r.width, r.height);
    return 1;
}

int RectangleCollision(lua_State* L) {
    const Rectangle& self = *script::CheckBox<Rectangle>(L, 1, rectangleClass);
    const Rectangle& other = *script::CheckBox<Rectangle>(L, 2, rectangleClass);
    // Rectangles that merely touch do not collide: with x 0 and width 10 against x 10, the test 10
    // < 10 fails.
    lua_pushboolean(L, self.Collides(other));
    return 1;
}

int RectangleInside(lua_State* L) {
    const Rectangle& self = *script::CheckBox<Rectangle>(L, 1, rectangleClass);
    const Rectangle& other = *script::CheckBox<Rectangle>(L, 2, rectangleClass);
    // The receiver is the inner rectangle, so swapping the two changes the answer unless they are
    // equal.
    lua_pushboolean(L, self.Inside(other));
    return 1;
}

int RectangleCollect(lua_State* L) {
    return script::CollectBox<Rectangle>(L, rectangleClass);
}

} // namespace

namespace script {

void PushPoint(lua_State* L, const Point& point) {
    // The script gets its own copy, so its changes do not reach the caller's point. The unique_ptr
    // frees the copy if PushBox throws; releasing it before the push would lose that.
    auto copy = std::make_unique<Point>(point);
    PushBox(L, copy.get(), false, pointClass, nullptr, &DeleteObject<Point>);
    copy.release(); // the box owns it now
}

void PushRectangle(lua_State* L, const Rectangle& rectangle) {
    auto copy = std::make_unique<Rectangle>(rectangle);
    PushBox(L, copy.get(), false, rectangleClass, nullptr, &DeleteObject<Rectangle>);
    copy.release(); // the box owns it now
}

void RegisterPointClass(lua_State* L) {
    // The null pair ends the list. The Divide entry has extra parentheses because the macro would
    // otherwise take the comma between the template arguments as its own.
    const luaL_Reg methods[] = {{"__tostring", TOVIK_FN(PointToString)},
                                {"__gc", TOVIK_FN(PointCollect)},
                                {"__index", TOVIK_FN(PointIndex)},
                                {"__newindex", TOVIK_FN(PointNewIndex)},
                                {"__add", TOVIK_FN(PointArithmetic<wrapping::Add>)},
                                {"__sub", TOVIK_FN(PointArithmetic<wrapping::Subtract>)},
                                {"__mul", TOVIK_FN(PointArithmetic<wrapping::Multiply>)},
                                {"__div", TOVIK_FN((PointArithmetic<wrapping::Divide, true>))},
                                {"__eq", TOVIK_FN(PointCompare<std::equal_to<std::int32_t>>)},
                                {"__lt", TOVIK_FN(PointCompare<std::less<std::int32_t>>)},
                                {"__le", TOVIK_FN(PointCompare<std::less_equal<std::int32_t>>)},
                                {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Create", TOVIK_FN(PointCreate)}, {nullptr, nullptr}};
    RegisterClass(L, pointClass, methods, statics);
}

void RegisterRectangleClass(lua_State* L) {
    // Collision and Inside reach scripts through the FindInMetatable call in RectangleIndex.
    // Unlike the list for Point, this one has no arithmetic or comparison entries.
    const luaL_Reg methods[] = {{"__tostring", TOVIK_FN(RectangleToString)},
                                {"__gc", TOVIK_FN(RectangleCollect)},
                                {"__index", TOVIK_FN(RectangleIndex)},
                                {"__newindex", TOVIK_FN(RectangleNewIndex)},
                                {"Collision", TOVIK_FN(RectangleCollision)},
                                {"Inside", TOVIK_FN(RectangleInside)},
                                {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Create", TOVIK_FN(RectangleCreate)}, {nullptr, nullptr}};
    RegisterClass(L, rectangleClass, methods, statics);
}

} // namespace script
