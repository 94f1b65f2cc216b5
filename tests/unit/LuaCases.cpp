// Runs the script-level cases in tests/lua/*.lua. Each file returns a list of cases:
//   { name = "...", code = "...", expect = value }   the code returns a value equal to expect
//   { name = "...", code = "...", error = "text" }   the code fails with exactly this message
//                                                    (after the position prefix "case:LINE: ")
// Every case runs in a fresh headless engine.
#include <filesystem>

#include "ScriptFixture.h"

namespace {

struct LuaCase {
    std::string file;
    int index;
};

std::vector<std::filesystem::path> CaseFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(TOVIK_LUA_CASES))
        if (entry.path().extension() == ".lua") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class LuaCaseFile : public ScriptFixture, public ::testing::WithParamInterface<std::filesystem::path> {
  protected:
    // Runs case number `index` (1-based) of the case table at the top of `cases`.
    void RunCase(lua_State* cases, int index);
};

void LuaCaseFile::RunCase(lua_State* cases, int index) {
    lua_rawgeti(cases, -1, index);
    lua_getfield(cases, -1, "name");
    lua_getfield(cases, -2, "code");
    const std::string name = lua_tostring(cases, -2) ? lua_tostring(cases, -2) : "(unnamed)";
    const std::string code = lua_tostring(cases, -1) ? lua_tostring(cases, -1) : "";
    lua_pop(cases, 2);
    SCOPED_TRACE("case: " + name);

    // A fresh engine for every case.
    TearDown();
    SetUp();

    const int top = lua_gettop(L);
    const bool failed =
        luaL_loadbuffer(L, code.data(), code.size(), "=case") != 0 || lua_pcall(L, 0, 1, 0) != 0;
    // Read a copy: lua_tostring would turn a number result into a string in place.
    lua_pushvalue(L, -1);
    const std::string outcome = lua_tostring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1);
    lua_pop(L, 1);

    lua_getfield(cases, -1, "error");
    if (!lua_isnil(cases, -1)) {
        EXPECT_TRUE(failed) << "expected the error: " << lua_tostring(cases, -1);
        if (failed) {
            // Script errors carry the caller's position, "case:LINE: "; the cases give the text after it.
            std::string message = outcome;
            if (message.rfind("case:", 0) == 0 && message.find(": ") != std::string::npos)
                message.erase(0, message.find(": ") + 2);
            EXPECT_EQ(message, lua_tostring(cases, -1));
        }
    } else {
        EXPECT_FALSE(failed) << outcome;
        lua_getfield(cases, -2, "expect");
        if (!failed) {
            // Compare through the case file's own equality: booleans, numbers and strings.
            bool equal = lua_type(cases, -1) == lua_type(L, -1);
            if (equal && lua_isboolean(L, -1))
                equal = lua_toboolean(L, -1) == lua_toboolean(cases, -1);
            else if (equal && lua_type(L, -1) == LUA_TNUMBER)
                equal = lua_tonumber(L, -1) == lua_tonumber(cases, -1);
            else if (equal && lua_type(L, -1) == LUA_TSTRING)
                equal = outcome == lua_tostring(cases, -1);
            else if (equal)
                equal = lua_isnil(L, -1);
            EXPECT_TRUE(equal) << "got " << luaL_typename(L, -1) << " " << outcome << ", expected "
                               << luaL_typename(cases, -1) << " "
                               << (lua_tostring(cases, -1) ? lua_tostring(cases, -1) : "");
        }
        lua_pop(cases, 1);
    }
    lua_pop(cases, 2);
    lua_settop(L, top);
}

TEST_P(LuaCaseFile, Passes) {
    lua_State* cases = luaL_newstate();
    luaL_openlibs(cases);
    ASSERT_EQ(luaL_dofile(cases, GetParam().string().c_str()), 0) << lua_tostring(cases, -1);
    ASSERT_TRUE(lua_istable(cases, -1));
    const int count = static_cast<int>(lua_objlen(cases, -1));
    ASSERT_GT(count, 0);
    for (int index = 1; index <= count; ++index)
        RunCase(cases, index);
    lua_close(cases);
}

INSTANTIATE_TEST_SUITE_P(Scripts, LuaCaseFile, ::testing::ValuesIn(CaseFiles()),
                         [](const auto& info) { return info.param.stem().string(); });

} // namespace
