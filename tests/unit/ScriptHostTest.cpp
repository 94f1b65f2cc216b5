// Script environments, the call protocol and the binding runtime's guarantees.
#include <fstream>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "core/Loggy.h"
#include "script/Binding.h"
#include "script/ScriptHost.h"

namespace {

const char* const prelude = R"(
Tovik = {}
Utilities = {}
function Utilities.DuplicateGlobalTable() local t = {} for k, v in pairs(_G) do t[k] = v end return t end
)";

int FetchTop(lua_State* L) {
    script::CheckBox<Loggy>(L, -1, "Loggy");
    return 0;
}
int ThrowEngine(lua_State*) {
    throw Exception("It broke.", "Uh-oh.");
}
int ThrowStandard(lua_State*) {
    throw std::runtime_error("standard");
}

class ScriptHostTest : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // Scripts reach LoadScriptEnvironment through this function, as engine classes will.
        lua_register(L, "LoadEnvironment", TOVIK_FN(LoadEnvironment));
        lua_register(L, "ReleaseEnvironment", TOVIK_FN(ReleaseEnvironment));
    }
    static int LoadEnvironment(lua_State* L) {
        lua_pushinteger(L, script::LoadScriptEnvironment(L, luaL_checkstring(L, 1)));
        return 1;
    }
    static int CallGood(lua_State* L) {
        const int reference = static_cast<int>(luaL_checkinteger(L, 1));
        script::CallScriptFunction(L, {script::ScriptTarget::Kind::ScriptTable, reference, "Good"}, "Run",
                                   true);
        return 0;
    }
    static int ReleaseEnvironment(lua_State* L) {
        script::ReleaseScriptEnvironment(L, static_cast<int>(luaL_checkinteger(L, 1)));
        return 0;
    }
    std::string WriteScript(const std::string& name, const std::string& text) {
        const std::string path = folder + name;
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(ScriptHostTest, EnvironmentsAreIndependent) {
    const std::string path =
        WriteScript("Player.lua", "Counter = (Counter or 0) + 1\nPlayer = { Count = Counter }\n");
    Ok(prelude);
    Ok("a = LoadEnvironment('" + path + "') b = LoadEnvironment('" + path + "')");
    EXPECT_EQ(Eval("a ~= b"), "true");
    EXPECT_EQ(Eval("Tovik[a].Player.Count"), "1");
    EXPECT_EQ(Eval("Tovik[b].Player.Count"), "1");
    EXPECT_EQ(Eval("Counter"), "nil");
    EXPECT_EQ(Eval("type(Tovik[a])"), "table");
    // A released reference may be handed out again.
    Ok("ReleaseEnvironment(a) c = LoadEnvironment('" + path + "')");
    EXPECT_EQ(Eval("c == a"), "true");
}

TEST_F(ScriptHostTest, EnvironmentFailures) {
    const std::string good = WriteScript("Good.lua", "Good = {}\n");
    const std::string broken = WriteScript("Broken.lua", "Broken = {\n");
    const std::string failing = WriteScript("Failing.lua", "error('top level failed', 0)\n");
    const std::string load = "LoadEnvironment('" + good + "')";

    EXPECT_NE(Error(load).find("the global table is nil"), std::string::npos);
    Ok("Tovik = {}");
    EXPECT_NE(Error(load).find("utilities table is nil"), std::string::npos);
    Ok("Utilities = {}");
    EXPECT_NE(Error(load).find("`DuplicateGlobalTable' is nil"), std::string::npos);
    Ok(prelude);
    Ok(load);
    EXPECT_NE(Error("LoadEnvironment('" + broken + "')").find("Broken.lua:2:"), std::string::npos);
    EXPECT_NE(Error("LoadEnvironment('" + folder + "Missing.lua')").find("cannot open"), std::string::npos);
    EXPECT_EQ(Error("LoadEnvironment('" + failing + "')"), "top level failed");
    Ok("getfenv = nil");
    EXPECT_NE(Error(load).find("getfenv is nil"), std::string::npos);
}

TEST_F(ScriptHostTest, ReplacedTablesFailInsteadOfBeingReadAsTables) {
    const std::string good = WriteScript("Good.lua", "Good = {}\n");
    const std::string load = "LoadEnvironment('" + good + "')";
    Ok(prelude);
    Ok("ref = " + load);
    lua_register(L, "CallGood", TOVIK_FN(CallGood));
    Ok("Utilities.DuplicateGlobalTable = function() return 5 end");
    EXPECT_NE(Error(load).find("`DuplicateGlobalTable' did not return a table"), std::string::npos);
    Ok("Tovik = 5");
    EXPECT_NE(Error(load).find("the global table is not a table"), std::string::npos);
    EXPECT_EQ(Error("CallGood(ref)"), "attempt to index a number value");
    Ok("ReleaseEnvironment(ref) Tovik = nil ReleaseEnvironment(ref)");
    EXPECT_EQ(Error("CallGood(ref)"), "attempt to index a nil value");
}

TEST(ScriptNameFromPath, TakesTheFileNameWithoutItsLastExtension) {
    const std::pair<const char*, const char*> cases[] = {{"Content/Lua/Objects/Player.lua", "Player"},
                                                         {"a/b.c.lua", "b.c"},
                                                         {"C:Thing.lua", "Thing"},
                                                         {"dir\\Enemy.lua", "Enemy"},
                                                         {"NoExtension", "NoExtension"},
                                                         {"", ""}};
    for (const auto& [path, name] : cases)
        EXPECT_EQ(script::ScriptNameFromPath(path), name) << path;
}

TEST_F(ScriptHostTest, CallProtocol) {
    Ok("Core = {} function Core.Update(core) calledWith = core end function Core.Fail() error('boom', 0) end "
       "function Core.Odd() error({}) end");
    const script::ScriptTarget core{};
    EXPECT_FALSE(script::CallScriptFunction(L, core, "Draw", true));
    EXPECT_TRUE(script::CallScriptFunction(L, core, "Update", true));
    EXPECT_EQ(Eval("calledWith == Core"), "true");
    const int top = lua_gettop(L);
    try {
        script::CallScriptFunction(L, core, "Fail", true);
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "boom");
        EXPECT_EQ(error.Reason(), "Syntax error?");
    }
    try {
        script::CallScriptFunction(L, core, "Odd", true);
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "(error object is a table value)");
    }
    try {
        script::CallScriptFunction(L, core, "Missing", false);
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "attempt to call a nil value");
    }
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ScriptHostTest, CallsIntoScriptTablesAndEnvironments) {
    const std::string object =
        WriteScript("Thing.lua", "Thing = {} function Thing.Hit(self, n) Hits = n end\n"
                                 "function Shade() Shaded = true end\n");
    Ok(prelude);
    Ok("ref = LoadEnvironment('" + object + "')");
    const int reference = std::stoi(Eval("ref"));
    const script::ScriptTarget table{script::ScriptTarget::Kind::ScriptTable, reference, "Thing"};
    auto pushFive = [](lua_State* L, void*) {
        lua_pushinteger(L, 5);
        return 1;
    };
    EXPECT_TRUE(script::CallScriptFunction(L, table, "Hit", false, pushFive));
    EXPECT_EQ(Eval("Tovik[ref].Hits"), "5");
    const script::ScriptTarget environment{script::ScriptTarget::Kind::Environment, reference, ""};
    EXPECT_TRUE(script::CallScriptFunction(L, environment, "Shade", false));
    EXPECT_EQ(Eval("Tovik[ref].Shaded"), "true");
    EXPECT_EQ(Eval("Shaded"), "nil");
}

TEST_F(ScriptHostTest, StaleBoxesFailCleanly) {
    auto* loggy = new Loggy(folder);
    script::PushObject(L, loggy, true, "Loggy");
    lua_setglobal(L, "oldLog");
    Ok("oldLog:Write('fine')");
    delete loggy;
    // A new object may take the same memory; the box must still refuse it.
    Loggy replacement(folder);
    EXPECT_EQ(Error("oldLog:Write('x')"), "test:1: at position 1 in stack: expected valid Loggy, got null");
    script::PushBox(L, nullptr, true, "Loggy", nullptr);
    lua_setglobal(L, "nullLog");
    EXPECT_EQ(Error("nullLog:Write('x')"), "test:1: at position 1 in stack: expected valid Loggy, got null");
}

TEST_F(ScriptHostTest, NegativePositionsArePrintedUnchanged) {
    script::PushBox(L, nullptr, true, "Loggy", nullptr);
    lua_setglobal(L, "nullLog");
    lua_register(L, "FetchTop", TOVIK_FN(FetchTop));
    EXPECT_EQ(Error("FetchTop(nullLog)"), "test:1: at position -1 in stack: expected valid Loggy, got null");
}

TEST_F(ScriptHostTest, EngineErrorsBecomeScriptErrors) {
    lua_register(L, "ThrowEngine", TOVIK_FN(ThrowEngine));
    lua_register(L, "ThrowStandard", TOVIK_FN(ThrowStandard));
    EXPECT_EQ(Error("ThrowEngine()"), "test:1: It broke.\nUh-oh.");
    EXPECT_EQ(Error("ThrowStandard()"), "test:1: standard");
    // Caught by the script like any error, and the state stays usable.
    EXPECT_EQ(Eval("select(2, pcall(ThrowEngine))"), "It broke.\nUh-oh.");
}

TEST_F(ScriptHostTest, IsClassRaisesNothing) {
    Ok("p = Point.Create() r = Rectangle.Create()");
    lua_getglobal(L, "p");
    lua_pushinteger(L, 3);
    lua_newtable(L);
    EXPECT_TRUE(script::IsClass(L, -3, "Point"));
    EXPECT_FALSE(script::IsClass(L, -3, "Rectangle"));
    EXPECT_FALSE(script::IsClass(L, -2, "Point"));
    EXPECT_FALSE(script::IsClass(L, -1, "Point"));
    EXPECT_FALSE(script::IsClass(L, -3, "NoSuchClass"));
    lua_pop(L, 3);
}

TEST_F(ScriptHostTest, BorrowedGameSurvivesCollection) {
    Ok("local g = Game for i = 1, 10 do local copy = Game end collectgarbage() collectgarbage()");
    EXPECT_EQ(Eval("Game.Version"), "0.1.50408");
    Ok("for i = 1, 10000 do Rectangle.Create(i, i, i, i) end collectgarbage()");
    EXPECT_EQ(Eval("Game.Version"), "0.1.50408");
}

// A deep failure's traceback shows its first 12 and last 10 levels around "...", and a shallower
// one every level, each line as the script library's own traceback writes it.
TEST_F(ScriptHostTest, TracebacksOfDeepFailuresAreCutToTheirFirstAndLastLevels) {
    Ok("function Dive(n, from) if n == 0 then error('from ' .. from) end return 1 + Dive(n - 1, from) end");
    for (int depth = 0; depth <= 30; ++depth) {
        SCOPED_TRACE(depth);
        std::vector<std::string> levels{"[C]: in function 'error'"};
        levels.insert(levels.end(), depth, "test:1: in function 'Dive'");
        levels.push_back("test:1: in function <test:1>"); // the outermost call, from the engine
        if (levels.size() > 22) {
            levels.erase(levels.begin() + 12, levels.end() - 10);
            levels.insert(levels.begin() + 12, "...");
        }
        std::string expected = "stack traceback:";
        for (const std::string& level : levels)
            expected += "\n\t" + level;

        lua_getglobal(L, "Dive");
        lua_pushinteger(L, depth);
        lua_pushinteger(L, depth); // a message of its own: a repeated one would keep the old traceback
        ASSERT_NE(script::ProtectedCall(L, 2, 0), 0);
        lua_pop(L, 1);
        EXPECT_EQ(script::LastTraceback(), expected);
    }
}

// A failure with the same text as an earlier one, raised elsewhere, gets a traceback of its own.
TEST_F(ScriptHostTest, AFailureRepeatingAnEarlierTextGetsItsOwnTraceback) {
    Ok("function Fall() error('the same', 0) end\n"
       "function Slip() local ok = true\n error('the same', 0) end");
    std::string tracebacks[2];
    for (int i = 0; i < 2; ++i) {
        lua_getglobal(L, i == 0 ? "Fall" : "Slip");
        ASSERT_NE(script::ProtectedCall(L, 0, 0), 0);
        lua_pop(L, 1);
        tracebacks[i] = script::LastTraceback();
    }
    EXPECT_NE(tracebacks[0].find("\ttest:1: in function <test:1>"), std::string::npos) << tracebacks[0];
    EXPECT_NE(tracebacks[1].find("\ttest:3: in function <test:2>"), std::string::npos) << tracebacks[1];
}

// A script file whose first line starts with '#' (as "#!" lines do) loads without that line, and
// its other lines keep their numbers; a '#' anywhere else is Lua's as ever.
TEST_F(ScriptHostTest, AFirstLineStartingWithAHashIsSkipped) {
    const struct {
        const char* name;
        const char* text;
        const char* error; // after the file's path; null for none
    } cases[] = {
        {"shebang.lua", "#!/usr/bin/env tovik\nlocal x = 1\nerror('line ' .. x + 2)", ":3: line 3"},
        {"crlf.lua", "#\r\nerror('two')", ":2: two"},
        {"alone.lua", "# nothing else", nullptr},
        {"indented.lua", " #!/usr/bin/env tovik\n", ":1: unexpected symbol near '#'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteScript(c.name, c.text);
        int status = script::LoadScriptFile(L, path);
        if (status == 0) status = lua_pcall(L, 0, 0, 0);
        if (c.error) {
            ASSERT_NE(status, 0);
            // (The script library shortens a long path at its front.)
            const std::string message = lua_tostring(L, -1);
            EXPECT_TRUE(message.ends_with(c.name + std::string(c.error))) << message;
        } else {
            EXPECT_EQ(status, 0) << lua_tostring(L, -1);
        }
        lua_settop(L, 0);
    }
}

} // namespace
