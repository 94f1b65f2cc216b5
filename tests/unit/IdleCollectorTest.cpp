// The collector run in the frame loop's idle time: it works only while a cycle is due or under
// way, never on a collector the game stopped, and the collectgarbage it installs behaves as the
// standard one.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "script/IdleCollector.h"

namespace {

class IdleCollectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        collector.Install(L);
    }
    void TearDown() override { lua_close(L); }

    // Runs code; "" when it succeeds, the error text when it fails; the first result when asked.
    std::string Do(const std::string& code) {
        lua_settop(L, 0);
        if (luaL_dostring(L, code.c_str()) != 0) return lua_tostring(L, -1);
        return lua_gettop(L) > 0 && lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
    }
    int RunToTheEnd() {
        return collector.Run(L, [] { return false; });
    }

    lua_State* L = nullptr;
    script::IdleCollector collector;
};

// Each option against the library's own function in a state of its own.
TEST_F(IdleCollectorTest, CollectGarbageAnswersAsTheStandardOne) {
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    const char* const cases[] = {
        "return type(collectgarbage('count'))",
        "return tostring(collectgarbage('setpause', 150))",
        "return tostring(collectgarbage('setpause'))",
        "return tostring(collectgarbage('setstepmul', 300))",
        "return type(collectgarbage('step', 1))",
        "return tostring(collectgarbage())",
        "return tostring(collectgarbage('stop'))",
        "return tostring(collectgarbage('restart'))",
        "return tostring(select(2, pcall(collectgarbage, 'bogus')))",
        "return tostring(select(2, pcall(collectgarbage, 'step', 'many')))",
        "collectgarbage('bogus')",
    };
    for (const char* code : cases) {
        lua_settop(plain, 0);
        const std::string expected =
            luaL_dostring(plain, code) != 0 || lua_isstring(plain, 1) ? lua_tostring(plain, -1) : "";
        EXPECT_EQ(Do(code), expected) << code;
    }
    lua_close(plain);
}

TEST_F(IdleCollectorTest, RunsUntilACycleEndsThenWaitsForThePause) {
    ASSERT_EQ(Do("weak = setmetatable({}, {__mode = 'v'}) weak[1] = {} collectgarbage('setpause', 400)"), "");
    EXPECT_EQ(collector.Run(L, [] { return true; }), 0) << "nothing runs when the frame is due";
    EXPECT_GT(RunToTheEnd(), 0);
    EXPECT_EQ(Do("return tostring(weak[1])"), "nil") << "the cycle ran to its end";
    EXPECT_EQ(RunToTheEnd(), 0) << "no new cycle right after one ended";

    // Memory grows to about three times what the cycle left: below a pause of 400, above 200.
    ASSERT_EQ(Do("local base = collectgarbage('count') keep = {} "
                 "while collectgarbage('count') < 3 * base do keep[#keep + 1] = {} end"),
              "");
    EXPECT_EQ(RunToTheEnd(), 0);
    ASSERT_EQ(Do("collectgarbage('setpause', 200)"), "");
    // A frame due after three steps stops the work there; the next wait goes on with it.
    int calls = 0;
    EXPECT_EQ(collector.Run(
                  L, [&calls] { return ++calls > 3; }, 1),
              3);
    EXPECT_GT(RunToTheEnd(), 0);
    EXPECT_EQ(RunToTheEnd(), 0);
}

TEST_F(IdleCollectorTest, LeavesACollectorTheGameStoppedAlone) {
    ASSERT_EQ(Do("collectgarbage('stop') weak = setmetatable({}, {__mode = 'v'}) weak[1] = {}"), "");
    EXPECT_EQ(RunToTheEnd(), 0);
    EXPECT_EQ(Do("return tostring(weak[1] ~= nil)"), "true");
    ASSERT_EQ(Do("collectgarbage('restart')"), "");
    EXPECT_GT(RunToTheEnd(), 0);
    EXPECT_EQ(Do("return tostring(weak[1])"), "nil");
}

// As in the standard library, a step sets a stopped collector going again: idle collection
// resumes with it. (Enough memory that one step is not a whole cycle.)
TEST_F(IdleCollectorTest, AStepAfterAStopSetsIdleCollectionGoingAgain) {
    ASSERT_EQ(Do("collectgarbage('stop') weak = setmetatable({}, {__mode = 'v'}) weak[1] = {} "
                 "keep = {} for i = 1, 20000 do keep[i] = {} end"),
              "");
    EXPECT_EQ(RunToTheEnd(), 0);
    ASSERT_EQ(Do("collectgarbage('step')"), "");
    ASSERT_EQ(Do("return tostring(weak[1] ~= nil)"), "true");
    EXPECT_GT(RunToTheEnd(), 0);
    EXPECT_EQ(Do("return tostring(weak[1])"), "nil");
}

} // namespace
