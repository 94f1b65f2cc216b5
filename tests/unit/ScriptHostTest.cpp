// Script environments, the call protocol and the binding runtime's guarantees.
#include <fstream>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "core/Loggy.h"
#include "script/Binding.h"
#include "script/ScriptHost.h"

namespace {

// Runs small Lua scripts through the engine's script layer and checks what comes back: results,
// error texts, the Lua stack and the state left behind. Script files are written to the game
// folder and loaded into environments, which live in the global table Tovik under integer
// references; calls then reach them through a ScriptTarget built from such a reference. Loading
// needs Tovik, Utilities and its DuplicateGlobalTable to exist first, which is what this prelude
// sets up. The reload tests build on the same fixture: they rewrite a file on disk, reload it and
// look at environments and modules that were already in use.
const char* const prelude = R"(
Tovik = {}
Utilities = {}
function Utilities.DuplicateGlobalTable() local t = {} for k, v in pairs(_G) do t[k] = v end return t end
)";

// Asks for the box by the relative position -1, so that the error text shows whether the position
// is printed as given or turned into an absolute one first.
int FetchTop(lua_State* L) {
    script::CheckBox<Loggy>(L, -1, "Loggy");
    return 0;
}
// Throws a C++ exception out of a function that Lua calls; the TOVIK_FN wrapper it is registered
// with has to turn that into a Lua error.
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
    // Returns the reference under which the new environment is stored, so scripts can reach its
    // globals as Tovik[reference].
    static int LoadEnvironment(lua_State* L) {
        lua_pushinteger(L, script::LoadScriptEnvironment(L, luaL_checkstring(L, 1)));
        return 1;
    }
    // Passes true for an optional function, so a table without Run is no error. A failure seen
    // through this function therefore comes from looking up the reference or the table, not from
    // the absent Run.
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
    // Writing the same name again replaces the file, which the reload tests depend on. The stream
    // is a temporary that closes at the end of its statement, so the text is on disk before the
    // path is returned.
    std::string WriteScript(const std::string& name, const std::string& text) {
        const std::string path = folder + name;
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(ScriptHostTest, EnvironmentsAreIndependent) {
    // The counter tells shared globals from separate ones: if both loads ran in one set of
    // globals, the second would read 1 and store 2.
    const std::string path =
        WriteScript("Player.lua", "Counter = (Counter or 0) + 1\nPlayer = { Count = Counter }\n");
    Ok(prelude);
    Ok("a = LoadEnvironment('" + path + "') b = LoadEnvironment('" + path + "')");
    EXPECT_EQ(Eval("a ~= b"), "true");
    EXPECT_EQ(Eval("Tovik[a].Player.Count"), "1");
    EXPECT_EQ(Eval("Tovik[b].Player.Count"), "1");
    // The script's assignment must stay in its environment and not leak into the real globals.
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

    // Each step supplies just the piece the previous message complained about, so the checks are
    // met in their order: Tovik, then Utilities, then DuplicateGlobalTable.
    EXPECT_NE(Error(load).find("the global table is nil"), std::string::npos);
    Ok("Tovik = {}");
    EXPECT_NE(Error(load).find("utilities table is nil"), std::string::npos);
    Ok("Utilities = {}");
    EXPECT_NE(Error(load).find("`DuplicateGlobalTable' is nil"), std::string::npos);
    Ok(prelude);
    Ok(load);
    EXPECT_NE(Error("LoadEnvironment('" + broken + "')").find("Broken.lua:2:"), std::string::npos);
    EXPECT_NE(Error("LoadEnvironment('" + folder + "Missing.lua')").find("cannot open"), std::string::npos);
    // The script raises its error with level 0, which adds no position, so the whole message can
    // be compared.
    EXPECT_EQ(Error("LoadEnvironment('" + failing + "')"), "top level failed");
    // Comes last because it removes a global that loading needs; no later load in this Lua state
    // would succeed.
    Ok("getfenv = nil");
    EXPECT_NE(Error(load).find("getfenv is nil"), std::string::npos);
}

TEST_F(ScriptHostTest, ReplacedTablesFailInsteadOfBeingReadAsTables) {
    const std::string good = WriteScript("Good.lua", "Good = {}\n");
    const std::string load = "LoadEnvironment('" + good + "')";
    Ok(prelude);
    // The reference has to be taken while Tovik is still a table; the calls below then use a valid
    // number against a replaced table.
    Ok("ref = " + load);
    lua_register(L, "CallGood", TOVIK_FN(CallGood));
    Ok("Utilities.DuplicateGlobalTable = function() return 5 end");
    EXPECT_NE(Error(load).find("`DuplicateGlobalTable' did not return a table"), std::string::npos);
    Ok("Tovik = 5");
    // DuplicateGlobalTable still returns 5 here, yet the message is about Tovik, so the wrong
    // Tovik is reported ahead of the wrong duplicate.
    EXPECT_NE(Error(load).find("the global table is not a table"), std::string::npos);
    EXPECT_EQ(Error("CallGood(ref)"), "attempt to index a number value");
    // Releasing must stay silent both when Tovik is a number and when it is nil, since Ok reports
    // any script error as a test failure.
    Ok("ReleaseEnvironment(ref) Tovik = nil ReleaseEnvironment(ref)");
    EXPECT_EQ(Error("CallGood(ref)"), "attempt to index a nil value");
}

TEST(ScriptNameFromPath, TakesTheFileNameWithoutItsLastExtension) {
    // A slash, a backslash and a drive colon all end the folder part, and only the last dot starts
    // the extension: "a/b.c.lua" loses "a/" and ".lua" and leaves "b.c".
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
    // A default target addresses the global table Core, and the function called receives that
    // table as its first argument.
    const script::ScriptTarget core{};
    // With the optional flag set, a missing function gives false instead of an exception; the call
    // to Missing below clears the flag and must throw.
    EXPECT_FALSE(script::CallScriptFunction(L, core, "Draw", true));
    EXPECT_TRUE(script::CallScriptFunction(L, core, "Update", true));
    EXPECT_EQ(Eval("calledWith == Core"), "true");
    // Taken before the three failing calls and compared after them: a call that throws must still
    // leave the Lua stack at the height it found.
    const int top = lua_gettop(L);
    try {
        script::CallScriptFunction(L, core, "Fail", true);
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "boom");
        EXPECT_EQ(error.Reason(), "Syntax error?");
    }
    try {
        // The error value is a table without text, so the message can only name its type.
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
    // An argument pusher leaves its values on the stack and returns how many there are. For a
    // script table they follow the table itself, so Hit gets Thing as self and 5 as n.
    auto pushFive = [](lua_State* L, void*) {
        lua_pushinteger(L, 5);
        return 1;
    };
    EXPECT_TRUE(script::CallScriptFunction(L, table, "Hit", false, pushFive));
    // Hit assigns a global, which lands in the environment beside Thing and not in Thing.
    EXPECT_EQ(Eval("Tovik[ref].Hits"), "5");
    // This kind looks the function up directly among the environment's globals, as Shade belongs
    // to no table.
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
    // A box made around a null pointer must be refused with the same text as one whose object has
    // been deleted.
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
    // The message and the reason are joined by a newline, behind the position of the script line
    // that made the call. When pcall calls the function directly, as below, there is no such line
    // and the prefix is absent.
    EXPECT_EQ(Error("ThrowEngine()"), "test:1: It broke.\nUh-oh.");
    EXPECT_EQ(Error("ThrowStandard()"), "test:1: standard");
    // Caught by the script like any error, and the state stays usable.
    EXPECT_EQ(Eval("select(2, pcall(ThrowEngine))"), "It broke.\nUh-oh.");
}

TEST_F(ScriptHostTest, IsClassRaisesNothing) {
    Ok("p = Point.Create() r = Rectangle.Create()");
    // From here the stack holds the point at -3, the number at -2 and a plain table at -1. The
    // checks rely on these positions, so IsClass must leave the stack as it was.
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
    // The fixture's unique_ptr owns the game and Lua merely borrows it, so collecting garbage must
    // not delete it.
    Ok("local g = Game for i = 1, 10 do local copy = Game end collectgarbage() collectgarbage()");
    EXPECT_EQ(Eval("Game.Version"), "0.1.50408");
    // Many new objects make it likely that the memory of a wrongly freed game would be reused, so
    // that the next read would show it.
    Ok("for i = 1, 10000 do Rectangle.Create(i, i, i, i) end collectgarbage()");
    EXPECT_EQ(Eval("Game.Version"), "0.1.50408");
}

// A deep failure's traceback shows its first 12 and last 10 levels around "...", and a shallower
// one every level, each line as the script library's own traceback writes it.
TEST_F(ScriptHostTest, TracebacksOfDeepFailuresAreCutToTheirFirstAndLastLevels) {
    // Adding 1 to the result keeps the inner call from being a tail call, which would replace its
    // caller's frame and leave fewer levels to trace.
    Ok("function Dive(n, from) if n == 0 then error('from ' .. from) end return 1 + Dive(n - 1, from) end");
    for (int depth = 0; depth <= 30; ++depth) {
        SCOPED_TRACE(depth);
        std::vector<std::string> levels{"[C]: in function 'error'"};
        levels.insert(levels.end(), depth, "test:1: in function 'Dive'");
        levels.push_back("test:1: in function <test:1>"); // the outermost call, from the engine
        // There are depth + 2 levels. Depth 20 gives 22, all shown; depth 21 gives 23, so the one
        // at index 12 is dropped and "..." takes its place between the first 12 and the last 10.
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
    // In the first case the error stands on the file's third line and x + 2 is also 3, so a lost
    // line would show. The last case starts with a space, not '#', so nothing is skipped and
    // parsing fails.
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
        // Loading only compiles, so errors raised by the script itself need this run. Either way
        // the message ends up on top of the stack.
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

// Reloading a changed file: live environments take the new functions and keep their fields; a
// module's holders see the new functions; a broken file changes nothing.
class ScriptReloadTest : public ScriptHostTest {
  protected:
    // Gives the script two values: how many holders of the file were reloaded, then the error
    // text, which is empty on success.
    static int Reload(lua_State* L) {
        int reloaded = 0;
        const std::string error = script::ReloadScriptFile(L, luaL_checkstring(L, 1), reloaded);
        lua_pushinteger(L, reloaded);
        lua_pushlstring(L, error.data(), error.size());
        return 2;
    }
    void SetUp() override {
        ScriptHostTest::SetUp();
        lua_register(L, "Reload", TOVIK_FN(Reload));
        Ok(prelude);
    }
};

TEST_F(ScriptReloadTest, EnvironmentsTakeNewFunctionsAndKeepFields) {
    const std::string path = WriteScript("Crate.lua", "Crate = { speed = 1 }\nfunction Crate:Step() "
                                                      "self.x = (self.x or 0) + self.speed end\n"
                                                      "function Crate:Old() end\n");
    Ok("a = LoadEnvironment('" + path + "') b = LoadEnvironment('" + path + "') held = Tovik[a].Crate");
    // Leaves x at 2 in a and 1 in b. After the reload Step subtracts the kept speed of 1, giving 1
    // and 0; had the file's new speed of 100 been taken, a would hold -98.
    Ok("Tovik[a].Crate:Step() Tovik[a].Crate:Step() Tovik[b].Crate:Step()");
    WriteScript("Crate.lua", "Crate = { speed = 100, weight = 5 }\nfunction Crate:Step() "
                             "self.x = self.x - self.speed end\n");
    Ok("n, err = Reload('" + path + "')");
    EXPECT_EQ(Eval("n"), "2");
    EXPECT_EQ(Eval("err"), "");
    Ok("Tovik[a].Crate:Step() Tovik[b].Crate:Step()");
    // Fields stay (speed 1, x), the new function runs, new fields arrive, dropped functions go.
    EXPECT_EQ(Eval("Tovik[a].Crate.x"), "1");
    EXPECT_EQ(Eval("Tovik[b].Crate.x"), "0");
    // The reload changes the existing table in place, so a reference taken earlier still sees the
    // new functions.
    EXPECT_EQ(Eval("held == Tovik[a].Crate"), "true");
    EXPECT_EQ(Eval("Tovik[a].Crate.weight"), "5");
    EXPECT_EQ(Eval("Tovik[a].Crate.Old"), "nil");
    // A new environment of the file runs the new code too; a released one is no longer reloaded.
    Ok("c = LoadEnvironment('" + path + "') ReleaseEnvironment(b)");
    EXPECT_EQ(Eval("Tovik[c].Crate.speed"), "100");
    // Three environments were made but b has been released, leaving a and c to count.
    EXPECT_EQ(Eval("select(1, Reload('" + path + "'))"), "2");
}

TEST_F(ScriptReloadTest, BrokenFileKeepsTheOldCode) {
    const std::string path = WriteScript("Lamp.lua", "Lamp = {}\nfunction Lamp:Glow() return 'old' end\n");
    Ok("a = LoadEnvironment('" + path + "')");
    // The first text fails to parse. The second defines the new Glow and only then fails, so new
    // functions may reach live environments only once the whole file has run.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"Lamp = {\nfunction Lamp:Glow() return 'new' end\n", "Lamp.lua:2:"},
        {"Lamp = {}\nfunction Lamp:Glow() return 'new' end\nerror('top failed', 0)\n", "top failed"},
    };
    for (const auto& broken : cases) {
        WriteScript("Lamp.lua", broken.text);
        Ok("n, err = Reload('" + path + "')");
        EXPECT_NE(Eval("err").find(broken.error), std::string::npos) << Eval("err");
        EXPECT_EQ(Eval("n"), "0");
        EXPECT_EQ(Eval("Tovik[a].Lamp:Glow()"), "old");
    }
    // A failed reload must not stop the file from being reloaded once it is mended.
    WriteScript("Lamp.lua", "Lamp = {}\nfunction Lamp:Glow() return 'fixed' end\n");
    Ok("n, err = Reload('" + path + "')");
    EXPECT_EQ(Eval("err"), "");
    EXPECT_EQ(Eval("Tovik[a].Lamp:Glow()"), "fixed");
}

TEST_F(ScriptReloadTest, RequiredModulesAreLoadedAgain) {
    script::AddModuleFolder(L, folder);
    const std::string table =
        WriteScript("Scores.lua", "local M = { best = 0 }\n"
                                  "function M:Add(n) self.best = self.best + n end\nreturn M\n");
    const std::string value = WriteScript("Version.lua", "return 1\n");
    Ok("local s = require('Scores') held = s s:Add(3) v = require('Version')");
    WriteScript("Scores.lua",
                "local M = { best = 0 }\nfunction M:Add(n) self.best = self.best + 10 * n end\nreturn M\n");
    // Here v still holds 1 while a new require gives 2; joined as text they make "12".
    WriteScript("Version.lua", "return 2\n");
    EXPECT_EQ(Eval("select(1, Reload('" + table + "'))"), "1");
    EXPECT_EQ(Eval("select(1, Reload('" + value + "'))"), "1");
    // The holder's table has the new function; its field stays.
    Ok("held:Add(1)");
    // The 3 scored before the reload stays, and the new Add puts 10 * 1 on top of it.
    EXPECT_EQ(Eval("held.best"), "13");
    EXPECT_EQ(Eval("require('Scores') == held"), "true");
    // A module that is not a table: later requires see the new value, holders keep theirs.
    EXPECT_EQ(Eval("v .. require('Version')"), "12");
}

TEST_F(ScriptReloadTest, FilesWithoutTheirTableAssignAgain) {
    // A shader defines functions in its environment, no table named like the file.
    const std::string path =
        WriteScript("Dusk.lua", "level = 1\nfunction Shade() return 'old' .. level end\n");
    Ok("a = LoadEnvironment('" + path + "') Tovik[a].level = 5");
    // The new text no longer assigns level, so the 5 set from outside must survive; a cleared
    // environment would give "newnone".
    WriteScript("Dusk.lua", "function Shade() return 'new' .. (level or 'none') end\n");
    EXPECT_EQ(Eval("select(1, Reload('" + path + "'))"), "1");
    EXPECT_EQ(Eval("Tovik[a].Shade()"), "new5");
    EXPECT_EQ(Eval("Tovik[a].Dusk"), "nil");
}
