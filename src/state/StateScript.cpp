// The script classes State (the root of a tree) and STable (a view of a table node inside one).
//
// A view is a borrowed box guarded by the lifeline of the State that owns its tree, so a view
// kept after that State was collected fails like a box holding null.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "script/Binding.h"
#include "state/Registration.h"
#include "state/State.h"
#include "state/StateScript.h"

namespace {

constexpr const char* stateClass = "State";
constexpr const char* tableClass = "STable";

int Absolute(lua_State* L, int index) {
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

// The class name of a value: its metatable's "__name", which must be a string. Read raw: a
// metamethod on the metatable could run any script code.
std::string ClassName(lua_State* L, int index) {
    if (lua_getmetatable(L, index)) {
        lua_pushliteral(L, "__name");
        lua_rawget(L, -2);
        lua_remove(L, -2);
    } else {
        lua_pushnil(L);
    }
    std::string name = luaL_checkstring(L, -1);
    lua_pop(L, 1);
    return name;
}

// The serializer a script value needs; empty when its kind has none registered.
std::string TypeNameFor(lua_State* L, int index, const STable& table) {
    const char* name;
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        name = "Boolean";
        break;
    case LUA_TNUMBER:
        name = "Number";
        break;
    case LUA_TSTRING:
        name = "String";
        break;
    case LUA_TTABLE:
        name = "Table";
        break;
    default: {
        std::string className = ClassName(L, index);
        if (!table.HasSerializer(className))
            throw Exception("Blabla no valid serializer found.", "Logic error?");
        return className;
    }
    }
    return table.HasSerializer(name) ? name : std::string();
}

std::unique_ptr<IStateObject> MakeNode(const STable& table, const std::string& typeName) {
    std::unique_ptr<IStateObject> node = table.MakeNode(typeName);
    if (!node) throw Exception("No serializer found.", "Uh-oh.");
    return node;
}

// Fills a new table node from the Lua table at `index`: string keys only, and no nested
// tables unless allowed. Children stored before a failure stay in the node.
void AssignTable(lua_State* L, STable& table, int index, bool allowTables) {
    const int top = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_type(L, -2) != LUA_TSTRING) throw Exception("That ain't no stinkin' string!", "Logic error?");
        const std::string typeName = TypeNameFor(L, -1, table);
        if (lua_type(L, -1) == LUA_TTABLE && !typeName.empty() && !allowTables)
            throw Exception("No recursion allowed.", "Uh-oh.");
        std::unique_ptr<IStateObject> node = MakeNode(table, typeName);
        state::AssignFrom(L, *node, -1, false);
        std::size_t length;
        const char* key = lua_tolstring(L, -2, &length);
        table.SetChild(std::string(key, length), std::move(node));
        lua_pop(L, 1);
    }
    lua_settop(L, top);
}

// The box whose lifeline guards a view made through the receiver at `position`.
const script::Box* Guard(lua_State* L, int position) {
    return static_cast<const script::Box*>(lua_touserdata(L, position));
}

// The table node of a State or STable receiver at position 1.
template <bool isState> STable* Receiver(lua_State* L) {
    if constexpr (isState)
        return script::CheckBox<State>(L, 1, stateClass);
    else
        return script::CheckBox<STable>(L, 1, tableClass);
}

template <bool isState> int Index(lua_State* L) {
    Receiver<isState>(L);
    std::size_t length;
    const char* key = luaL_checklstring(L, 2, &length);
    if (script::PushMetatableEntry(L)) return 1;
    STable* table = Receiver<isState>(L);
    state::PushTo(L, *table->GetChild(std::string(key, length)), Guard(L, 1));
    return 1;
}

template <bool isState> int NewIndex(lua_State* L) {
    Receiver<isState>(L);
    std::size_t length;
    const char* key = luaL_checklstring(L, 2, &length);
    const std::string name(key, length);
    state::SetChild(L, *Receiver<isState>(L), name);
    return 0;
}

int StateIndex(lua_State* L) {
    return Index<true>(L);
}
int StateNewIndex(lua_State* L) {
    return NewIndex<true>(L);
}
int TableIndex(lua_State* L) {
    return Index<false>(L);
}
int TableNewIndex(lua_State* L) {
    return NewIndex<false>(L);
}

// A view holds its node (so a replaced table stays while views of it exist); collecting the view,
// or a script calling __gc by hand, lets go once and leaves the box reading as null.
int TableCollect(lua_State* L) {
    script::Box* box = script::ToBox(L, 1, tableClass);
    if (!box) return script::CollectForeignBox(L);
    if (script::IsStale(box)) return 0;
    --static_cast<STable*>(box->object)->holders;
    box->object = nullptr;
    return 0;
}

int StateCollect(lua_State* L) {
    return script::CollectBox<State>(L, stateClass);
}

int StateSaveToFile(lua_State* L) {
    script::CheckBox<State>(L, 1, stateClass);
    const std::string path = luaL_checkstring(L, 2);
    script::CheckBox<State>(L, 1, stateClass)->SaveToFile(path);
    return 0;
}

int StateCreate(lua_State* L) {
    std::unique_ptr<State> state = State::CreateWithEngineSerializers();
    if (lua_type(L, 1) == LUA_TSTRING) state->LoadFromFile(lua_tostring(L, 1));
    script::PushObject(L, state.get(), false, stateClass);
    state.release(); // the box owns it now
    return 1;
}

int StateToTable(lua_State* L) {
    STable* table;
    if (script::IsClass(L, 1, tableClass))
        table = script::CheckBox<STable>(L, 1, tableClass);
    else if (script::IsClass(L, 1, stateClass))
        table = script::CheckBox<State>(L, 1, stateClass);
    else
        return luaL_error(L, "state expected");
    state::ToScriptTable(L, *table, Guard(L, 1));
    return 1;
}

} // namespace

namespace state {

void PushTo(lua_State* L, const IStateObject& node, const script::Box* guard) {
    if (auto* number = dynamic_cast<const NumberState*>(&node)) {
        lua_pushnumber(L, number->value);
    } else if (auto* text = dynamic_cast<const StringState*>(&node)) {
        const std::string value = text->value.c_str();  // up to the first zero byte; a copy, since
        lua_pushlstring(L, value.data(), value.size()); // pushing can run script code
    } else if (auto* boolean = dynamic_cast<const BooleanState*>(&node)) {
        lua_pushboolean(L, boolean->value);
    } else if (auto* table = dynamic_cast<const STable*>(&node)) {
        // Held before the allocation: a finalizer it runs could replace the node otherwise.
        ++table->holders;
        struct Release {
            const STable* table;
            ~Release() {
                if (table) --table->holders;
            }
        } release{table};
        script::PushBoxGuardedLike(L, const_cast<STable*>(table), true, tableClass, *guard);
        release.table = nullptr; // the view holds it now
    } else {
        lua_pushnil(L);
    }
}

void AssignFrom(lua_State* L, IStateObject& node, int index, bool allowTables) {
    index = Absolute(L, index);
    if (auto* number = dynamic_cast<NumberState*>(&node)) {
        number->value = luaL_checknumber(L, index);
    } else if (auto* text = dynamic_cast<StringState*>(&node)) {
        std::size_t length;
        const char* value = luaL_checklstring(L, index, &length);
        text->value.assign(value, strnlen(value, length)); // up to the first zero byte
    } else if (auto* boolean = dynamic_cast<BooleanState*>(&node)) {
        boolean->value = lua_toboolean(L, index) != 0;
    } else if (auto* table = dynamic_cast<STable*>(&node)) {
        // Only a real table: a value merely named "Table" by its metatable has no entries to walk.
        if (lua_type(L, index) != LUA_TTABLE) throw Exception("No serializer found.", "Uh-oh.");
        AssignTable(L, *table, index, allowTables);
    } else {
        throw Exception("No serializer found.", "Uh-oh.");
    }
}

void SetChild(lua_State* L, STable& table, const std::string& key) {
    const std::string typeName = TypeNameFor(L, 3, table);
    if (typeName.empty()) throw Exception("No serializer found.", "Uh-oh.");
    std::unique_ptr<IStateObject> node = MakeNode(table, typeName);
    AssignFrom(L, *node, 3, false);
    table.SetChild(key, std::move(node));
}

void ToScriptTable(lua_State* L, const STable& table, const script::Box* guard) {
    // Every push can run script code that changes the tree, so the entries are copied first.
    // Leaves are pushed from copies; table nodes stay where they are while the State lives.
    struct Entry {
        std::string key;
        std::unique_ptr<IStateObject> leaf;
        const IStateObject* table;
    };
    std::vector<Entry> entries;
    entries.reserve(table.GetChildren().size());
    // Table nodes are held until their views exist, so that no finalizer frees them meanwhile.
    struct Holds {
        std::vector<const IStateObject*> tables;
        ~Holds() {
            for (const IStateObject* node : tables)
                if (node) --static_cast<const STable*>(node)->holders;
        }
    } holds;
    for (const auto& [key, child] : table.GetChildren()) {
        Entry entry{key, nullptr, nullptr};
        if (auto* number = dynamic_cast<const NumberState*>(child.get())) {
            auto copy = std::make_unique<NumberState>();
            copy->value = number->value;
            entry.leaf = std::move(copy);
        } else if (auto* text = dynamic_cast<const StringState*>(child.get())) {
            auto copy = std::make_unique<StringState>();
            copy->value = text->value;
            entry.leaf = std::move(copy);
        } else if (auto* boolean = dynamic_cast<const BooleanState*>(child.get())) {
            auto copy = std::make_unique<BooleanState>();
            copy->value = boolean->value;
            entry.leaf = std::move(copy);
        } else {
            entry.table = child.get();
        }
        entries.push_back(std::move(entry));
    }
    holds.tables.reserve(entries.size());
    for (const Entry& entry : entries) {
        if (auto* node = dynamic_cast<const STable*>(entry.table)) ++node->holders;
        holds.tables.push_back(dynamic_cast<const STable*>(entry.table));
    }
    lua_createtable(L, 0, static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        lua_pushlstring(L, entry.key.data(), entry.key.size());
        PushTo(L, entry.leaf ? *entry.leaf : *entry.table, guard);
        if (holds.tables[i]) {
            --static_cast<const STable*>(holds.tables[i])->holders;
            holds.tables[i] = nullptr;
        }
        lua_rawset(L, -3);
    }
}

} // namespace state

namespace script {

void RegisterSTableClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__gc", TOVIK_FN(TableCollect)},
                                {"__index", TOVIK_FN(TableIndex)},
                                {"__newindex", TOVIK_FN(TableNewIndex)},
                                {nullptr, nullptr}};
    RegisterClass(L, tableClass, methods, nullptr);
}

void RegisterStateClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__gc", TOVIK_FN(StateCollect)},
                                {"__index", TOVIK_FN(StateIndex)},
                                {"__newindex", TOVIK_FN(StateNewIndex)},
                                {"SaveToFile", TOVIK_FN(StateSaveToFile)},
                                {nullptr, nullptr}};
    const luaL_Reg statics[] = {
        {"Create", TOVIK_FN(StateCreate)}, {"ToTable", TOVIK_FN(StateToTable)}, {nullptr, nullptr}};
    RegisterClass(L, stateClass, methods, statics);
}

} // namespace script
