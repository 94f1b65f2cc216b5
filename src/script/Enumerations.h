// The enumerations of the script API and the standard libraries scripts get.
#pragma once
#include <lua.hpp>

namespace script {

// Sets the enumeration tables (Key included) as globals.
void RegisterEnumerations(lua_State* L);
// Opens package, base, table, os, string, math and debug (not io). Throws Exception(error text,
// "Eeek!") when one fails to open.
void OpenStandardLibraries(lua_State* L);

} // namespace script
