// The script class `DialogBuilder`: the elements a dialog is compiled from.
#include <memory>

#include "gui/DialogArray.h"
#include "gui/DialogBuilder.h"
#include "gui/Registration.h"
#include "script/Binding.h"

namespace {

constexpr const char* builderClass = "DialogBuilder";
constexpr const char* dialogClass = "Dialog";
constexpr const char* arrayClass = "DialogArray";

gui::DialogBuilder& Self(lua_State* L) {
    return *script::CheckBox<gui::DialogBuilder>(L, 1, builderClass);
}

int Create(lua_State* L) {
    // The unique_ptr holds the builder until its box exists; releasing it only then leaves the box
    // as the single owner.
    auto builder = std::make_unique<gui::DialogBuilder>();
    script::PushBox(L, builder.get(), false, builderClass, nullptr,
                    &script::DeleteObject<gui::DialogBuilder>);
    builder.release();
    return 1;
}

int ToString(lua_State* L) {
    // The count is read before the string is pushed, since the push allocates and may run a
    // collection step.
    const int count = Self(L).Count();
    lua_pushfstring(L, "DialogBuilder [%d]", count);
    return 1;
}

int Collect(lua_State* L) {
    return script::CollectBox<gui::DialogBuilder>(L, builderClass);
}

int Add(lua_State* L) {
    // The record still belongs to the script's box; the builder stores a copy, so later changes to
    // that Dialog do not reach the list.
    const DIALOG& element = *script::CheckBox<DIALOG>(L, 2, dialogClass);
    Self(L).Add(element);
    return 0;
}

int Remove(lua_State* L) {
    const lua_Integer index = luaL_checkinteger(L, 2);
    // The index is 0-based and passed on unchanged: with three elements 0 to 2 are accepted, and 3
    // or -1 throws std::out_of_range.
    Self(L).Remove(index);
    return 0;
}

int Compile(lua_State* L) {
    std::unique_ptr<gui::DialogArray> array = Self(L).Compile();
    // Pushed as an owning box, so the array lives independently of the builder, which can be
    // changed or compiled again.
    script::PushObject(L, array.get(), false, arrayClass);
    array.release();
    return 1;
}

} // namespace

void script::RegisterDialogBuilderClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__tostring", TOVIK_FN(ToString)},
                                {"__gc", TOVIK_FN(Collect)},
                                {"__index", TOVIK_FN(script::MethodIndex)},
                                {"Add", TOVIK_FN(Add)},
                                {"Remove", TOVIK_FN(Remove)},
                                {"Compile", TOVIK_FN(Compile)},
                                {nullptr, nullptr}};
    // Create is a static because it has no receiver; the methods above expect a builder in slot 1.
    const luaL_Reg statics[] = {{"Create", TOVIK_FN(Create)}, {nullptr, nullptr}};
    RegisterClass(L, builderClass, methods, statics);
}
