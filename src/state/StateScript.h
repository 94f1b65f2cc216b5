// The script side of state trees: moving values between Lua and tree nodes. Failures of the
// tree throw Exception; the library's own argument checks raise script errors directly.
#pragma once
#include <lua.hpp>

#include <string>

#include "script/Binding.h"
#include "state/State.h"

namespace state {

// Pushes a leaf's value, or for a table node a view (a borrowed "STable" box) guarded like
// `guard`, the box through which the node was reached.
void PushTo(lua_State* L, const IStateObject& node, const script::Box* guard);

// Sets a new node's value from the Lua value at `index`. A table node takes the entries of a
// Lua table: string keys only ("That ain't no stinkin' string!"), no nested table unless
// `allowTables` ("No recursion allowed."), no value without a serializer.
void AssignFrom(lua_State* L, IStateObject& node, int index, bool allowTables);

// Makes a node from the value at stack position 3 and stores it under `key`.
void SetChild(lua_State* L, STable& table, const std::string& key);

// Pushes a new Lua table with each child's PushTo value under its key.
void ToScriptTable(lua_State* L, const STable& table, const script::Box* guard);

} // namespace state
