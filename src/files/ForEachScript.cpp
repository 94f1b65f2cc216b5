// The script class `ForEach`.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/ForEach.h"
#include "files/Registration.h"
#include "script/Binding.h"

namespace {

constexpr const char* forEachClass = "ForEach";

ForEach& Self(lua_State* L) {
    return *script::CheckBox<ForEach>(L, 1, forEachClass);
}

// The attribute properties: Required* and Ignored* for each attribute; the two "None" keys read
// false and ignore writes.
struct Property {
    const char* name;
    // Chooses the side a key works on: true for the Required calls, false for the Ignored ones.
    bool required;
    std::uint32_t attribute; // 0 for the "None" keys
};

constexpr Property properties[] = {
    {"RequiredNone", true, 0},
    {"IgnoredNone", false, 0},
    {"RequiredReadOnly", true, ForEach::ReadOnly},
    {"IgnoredReadOnly", false, ForEach::ReadOnly},
    {"RequiredHidden", true, ForEach::Hidden},
    {"IgnoredHidden", false, ForEach::Hidden},
    {"RequiredDirectories", true, ForEach::Directory},
    {"IgnoredDirectories", false, ForEach::Directory},
};

// Exact, case-sensitive match by a plain scan. Null means an unknown key, so both callers test for
// it before using the result.
const Property* Find(const char* key) {
    for (const Property& property : properties)
        if (std::strcmp(property.name, key) == 0) return &property;
    return nullptr;
}

int Create(lua_State* L) {
    auto search = std::make_unique<ForEach>(script::CheckString(L, 1));
    // The unique_ptr keeps the search until PushObject has returned; released any earlier, it
    // would leak if the push threw.
    script::PushObject(L, search.get(), false, forEachClass);
    search.release();
    return 1;
}

int Index(lua_State* L) {
    const ForEach& self = Self(L);
    const char* key = luaL_checklstring(L, 2, nullptr);
    // Metatable entries come first, which is how a script reaches Search; only other keys are
    // tried as properties.
    if (script::PushMetatableEntry(L)) return 1;
    const Property* property = Find(key);
    if (!property) script::RaiseInvalidKey(L);
    const auto attribute = static_cast<ForEach::Attribute>(property->attribute);
    lua_pushboolean(L, property->required ? self.Requires(attribute) : self.Ignores(attribute));
    return 1;
}

int NewIndex(lua_State* L) {
    // Called for its check alone, so that a bad object is reported before a bad key.
    Self(L);
    const char* key = luaL_checklstring(L, 2, nullptr);
    const Property* property = Find(key);
    if (!property) script::RaiseInvalidKey(L);
    // Lua's own truth rule: nil, false and a missing value switch off, anything else switches on,
    // even 0.
    const bool on = lua_toboolean(L, 3) != 0;
    if (property->attribute == 0) return 0;
    const auto attribute = static_cast<ForEach::Attribute>(property->attribute);
    ForEach& self = Self(L);
    if (property->required)
        self.SetRequired(attribute, on);
    else
        self.SetIgnored(attribute, on);
    return 0;
}

// Returns every path found so far, this search's last, as a sequence.
int Search(lua_State* L) {
    ForEach& self = Self(L);
    self.Search();
    const std::vector<std::string> results = self.Results(); // a copy: pushing strings allocates
    // The size is only a hint and is capped at 16,777,216 so the cast to int cannot overflow; a
    // longer list still fits, as the table grows while it is filled.
    lua_createtable(L, static_cast<int>(std::min<std::size_t>(results.size(), 1 << 24)), 0);
    int index = 0;
    for (const std::string& path : results) {
        lua_pushlstring(L, path.data(), path.size());
        // Stores the string and pops it, leaving the table on top for the next round and for the
        // return. The index is raised first, so the first path lands at 1.
        lua_rawseti(L, -2, ++index);
    }
    return 1;
}

int Collect(lua_State* L) {
    return script::CollectBox<ForEach>(L, forEachClass);
}

} // namespace

void script::RegisterForEachClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__gc", TOVIK_FN(Collect)},
                                {"__index", TOVIK_FN(Index)},
                                {"__newindex", TOVIK_FN(NewIndex)},
                                {"Search", TOVIK_FN(Search)},
                                {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Create", TOVIK_FN(Create)}, {nullptr, nullptr}};
    RegisterClass(L, forEachClass, methods, statics);
}
