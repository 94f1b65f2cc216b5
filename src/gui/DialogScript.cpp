// The script class `Dialog`: one element of a dialog, on its own (an owning box) or inside a
// compiled DialogArray (a borrowed box guarded by the array's lifeline).
#include <allegro.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/Bitmap.h"
#include "gui/Dialog.h"
#include "gui/Registration.h"
#include "script/Binding.h"
#include "script/Geometry.h"
#include "script/PointScript.h"
#include "script/ScriptHost.h"

namespace {

using gui::DialogType;
namespace element = gui::element;

constexpr const char* dialogClass = "Dialog";
constexpr const char* bitmapClass = "Bitmap";
constexpr const char* pointClass = "Point";

// The record of the receiver. Fetched again after anything that may run a collection step.
DIALOG& Self(lua_State* L) {
    return *script::CheckBox<DIALOG>(L, 1, dialogClass);
}

struct ClickCall {
    int reference;
    DIALOG* element;
    const Lifeline* guard;
    int result;
};

// Runs in protected mode: the click function with the element, and its result checked.
int ProtectedClick(lua_State* L) {
    auto* call = static_cast<ClickCall*>(lua_touserdata(L, 1));
    lua_rawgeti(L, LUA_REGISTRYINDEX, call->reference);
    script::PushBox(L, call->element, true, dialogClass, call->guard);
    lua_call(L, 1, 1);
    if (!lua_isnumber(L, -1))
        luaL_error(L, "click function returned %s instead of a DialogReturn value", luaL_typename(L, -1));
    call->result = static_cast<int>(lua_tointeger(L, -1));
    return 0;
}

// A click function held in the registry; released with the last button that shares it.
class LuaClick : public gui::ClickFunction {
  public:
    LuaClick(lua_State* mainThread, int reference) : mainThread(mainThread), reference(reference) {}
    ~LuaClick() override { luaL_unref(mainThread, LUA_REGISTRYINDEX, reference); }

    std::optional<int> Call(DIALOG& element, const Lifeline& guard, void* caller) noexcept override {
        // The thread that started the run: a failure's error value is left on its stack for
        // the run's caller to raise once the library has returned.
        auto* L = static_cast<lua_State*>(caller);
        if (!L) return D_O_K;
        ClickCall call{reference, &element, &guard, D_O_K};
        lua_pushcfunction(L, ProtectedClick);
        lua_pushlightuserdata(L, &call);
        if (script::ProtectedCall(L, 1, 0) != 0) return std::nullopt;
        return call.result;
    }

    int Reference() const { return reference; }

  private:
    lua_State* mainThread;
    int reference;
};

int Create(lua_State* L) {
    const lua_Integer type = luaL_checkinteger(L, 1);
    if (type == static_cast<int>(DialogType::IconButton)) luaL_error(L, "icon is not supported yet");
    if (type < static_cast<int>(DialogType::Clear) || type > static_cast<int>(DialogType::Textbox))
        luaL_error(L, "invalid procedure");
    element::Owned record = element::Make(static_cast<DialogType>(type));
    script::PushBox(L, record.get(), false, dialogClass, nullptr,
                    [](void* doomed) { element::Deleter()(static_cast<DIALOG*>(doomed)); });
    record.release();
    return 1;
}

int ToString(lua_State* L) {
    const char* name = element::ProcedureName(Self(L));
    lua_pushstring(L, name); // a static string
    return 1;
}

int Collect(lua_State* L) {
    script::Box* box = script::ToBox(L, 1, dialogClass);
    if (!box) return script::CollectForeignBox(L);
    if (!box->borrowed && !script::IsStale(box)) {
        auto* record = static_cast<DIALOG*>(box->object);
        script::Disown(box);
        element::Deleter()(record);
    }
    return 0;
}

bool Flag(const DIALOG& d, int flag) {
    return (d.flags & flag) != 0;
}

// Flags scripts may read; the second member says whether they may write it.
struct FlagKey {
    const char* key;
    int flag;
    bool writable;
};
constexpr FlagKey flagKeys[] = {{"Exit", D_EXIT, true},          {"Selected", D_SELECTED, true},
                                {"GotFocus", D_GOTFOCUS, false}, {"GotMouse", D_GOTMOUSE, false},
                                {"Hidden", D_HIDDEN, true},      {"Disabled", D_DISABLED, true},
                                {"Dirty", D_DIRTY, true}};

const FlagKey* FindFlag(const char* key) {
    for (const FlagKey& f : flagKeys)
        if (!std::strcmp(f.key, key)) return &f;
    return nullptr;
}

// The integer fields every element has, read and written as they are.
int* IntegerField(DIALOG& d, const char* key) {
    if (!std::strcmp(key, "Foreground")) return &d.fg;
    if (!std::strcmp(key, "Background")) return &d.bg;
    return nullptr;
}
int* Coordinate(DIALOG& d, const char* key) {
    if (!std::strcmp(key, "X")) return &d.x;
    if (!std::strcmp(key, "Y")) return &d.y;
    if (!std::strcmp(key, "Width")) return &d.w;
    if (!std::strcmp(key, "Height")) return &d.h;
    return nullptr;
}

int Index(lua_State* L) {
    const std::string key = luaL_checklstring(L, 2, nullptr);
    if (script::PushMetatableEntry(L)) return 1;
    DIALOG& d = Self(L);
    const char* k = key.c_str();
    if (int* field = Coordinate(d, k)) {
        lua_pushinteger(L, *field);
    } else if (int* field = IntegerField(d, k)) {
        lua_pushinteger(L, *field);
    } else if (const FlagKey* flag = FindFlag(k)) {
        lua_pushboolean(L, Flag(d, flag->flag));
    } else if (key == "XY") {
        const Point point{d.x, d.y};
        script::PushPoint(L, point);
    } else if (key == "Key") {
        lua_pushinteger(L, static_cast<lua_Integer>(d.key) - 64);
    } else if (key == "Text") {
        if (!element::HasText(d) && !element::IsEditBox(d)) luaL_error(L, "doesn't have text");
        const char* text = element::Text(d);
        if (!text) {
            lua_pushnil(L);
        } else {
            const std::string copy = text; // the push may run a collection step
            lua_pushlstring(L, copy.data(), copy.size());
        }
    } else if (key == "TextLength") {
        if (!element::IsEditBox(d)) luaL_error(L, "doesn't have text");
        lua_pushinteger(L, d.d1);
    } else if (key == "Bitmap") {
        if (element::TypeOf(d) != DialogType::Bitmap) luaL_error(L, "doesn't have bitmap");
        Bitmap* bitmap = element::GetBitmap(d);
        // The bitmap's own lifeline, read before the push allocates.
        script::Box guard{bitmapClass,
                          bitmap,
                          true,
                          bitmap != nullptr,
                          bitmap ? bitmap->lifeline.Index() : 0,
                          bitmap ? bitmap->lifeline.Generation() : 0};
        script::PushBoxGuardedLike(L, bitmap, true, bitmapClass, guard);
    } else if (key == "Push") {
        lua_pushinteger(L, d.d1);
    } else if (key == "Indent") {
        lua_pushinteger(L, d.d2);
    } else if (key == "OnClick") {
        if (element::TypeOf(d) != DialogType::Button) luaL_error(L, "doesn't have onclick event");
        auto* click = dynamic_cast<LuaClick*>(element::GetClick(d));
        if (click)
            lua_rawgeti(L, LUA_REGISTRYINDEX, click->Reference());
        else
            lua_pushnil(L);
    } else {
        script::RaiseInvalidKey(L);
    }
    return 1;
}

int CheckLength(lua_State* L) {
    const lua_Integer length = luaL_checkinteger(L, 3);
    if (length < 1 || length > element::maxTextLength)
        luaL_error(L, "%d is an invalid length",
                   static_cast<int>(std::clamp<lua_Integer>(length, INT_MIN, INT_MAX)));
    return static_cast<int>(length);
}

int NewIndex(lua_State* L) {
    const std::string key = luaL_checklstring(L, 2, nullptr);
    const char* k = key.c_str();
    // The element's kind decides which errors apply; the record itself is fetched again after
    // the value is read.
    const DIALOG& kind = Self(L);
    const auto type = element::TypeOf(kind);
    const bool hasText = element::HasText(kind);
    const bool editBox = element::IsEditBox(kind);
    const bool editReady = editBox && kind.dp && kind.d1 >= 1;

    if (Coordinate(Self(L), k)) {
        const int value = element::ClampCoordinate(luaL_checkinteger(L, 3));
        *Coordinate(Self(L), k) = value;
    } else if (IntegerField(Self(L), k)) {
        const int value = script::CheckInt(L, 3);
        *IntegerField(Self(L), k) = value;
    } else if (const FlagKey* flag = FindFlag(k); flag && flag->writable) {
        DIALOG& d = Self(L);
        if (lua_toboolean(L, 3))
            d.flags |= flag->flag;
        else
            d.flags &= ~flag->flag;
    } else if (key == "XY") {
        const Point point = *script::CheckBox<Point>(L, 3, pointClass);
        DIALOG& d = Self(L);
        d.x = element::ClampCoordinate(point.x);
        d.y = element::ClampCoordinate(point.y);
    } else if (key == "Key") {
        const int code = script::CheckInt(L, 3);
        Self(L).key = code <= 26 ? code + 64 : code == 67 ? 13 : code;
    } else if (key == "Text") {
        if (!hasText && !editBox) luaL_error(L, "doesn't have text");
        if (editBox && !editReady) luaL_error(L, "text field hasn't been initialized");
        const std::string text = script::CheckString(L, 3);
        element::SetText(Self(L), text);
    } else if (key == "TextLength" || (key == "Push" && editBox)) {
        // An edit box's d1 is the size of its buffer: changing it makes a new buffer.
        if (!editBox) luaL_error(L, "doesn't have text length");
        const int length = CheckLength(L);
        element::SetTextLength(Self(L), length);
    } else if (key == "Push") {
        const int value = script::CheckInt(L, 3);
        Self(L).d1 = value;
    } else if (key == "Indent") {
        const int value = script::CheckInt(L, 3);
        element::SetIndent(Self(L), value);
    } else if (key == "Group" || key == "Style") {
        if (type != DialogType::RadioButton)
            luaL_error(L, key == "Group" ? "doesn't have group" : "doesn't have style");
        const int value = script::CheckInt(L, 3);
        (key == "Group" ? Self(L).d1 : Self(L).d2) = value;
    } else if (key == "Bitmap") {
        if (type != DialogType::Bitmap) luaL_error(L, "doesn't have bitmap");
        Bitmap* bitmap = script::CheckBox<Bitmap>(L, 3, bitmapClass);
        script::Box* box = script::CheckBoxRaw(L, 3, bitmapClass);
        // Only a bitmap the script owns can be handed over: one owned by the engine or by
        // another element would be destroyed twice.
        if (box->borrowed) luaL_error(L, "bitmap is already owned");
        script::Adopt(box);
        element::SetBitmap(Self(L), std::unique_ptr<Bitmap>(bitmap));
    } else if (key == "SelectedIcon") {
        luaL_error(L, "doesn't have selected icon");
    } else if (key == "DisabledIcon") {
        luaL_error(L, "doesn't have disabled icon");
    } else if (key == "OnClick") {
        if (type != DialogType::Button) luaL_error(L, "doesn't have onclick event");
        if (!lua_isfunction(L, 3)) luaL_error(L, "function expected");
        // Released through the main thread: the thread that stored it may be gone by then.
        lua_State* main = script::MainThread(L);
        lua_pushvalue(L, 3);
        const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
        auto click = std::make_shared<LuaClick>(main, reference);
        element::SetClick(Self(L), std::move(click));
    } else {
        script::RaiseInvalidKey(L);
    }
    return 0;
}

} // namespace

void script::RegisterDialogClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__tostring", TOVIK_FN(ToString)},
                                {"__gc", TOVIK_FN(Collect)},
                                {"__index", TOVIK_FN(Index)},
                                {"__newindex", TOVIK_FN(NewIndex)},
                                {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Create", TOVIK_FN(Create)}, {nullptr, nullptr}};
    RegisterClass(L, dialogClass, methods, statics);
}
