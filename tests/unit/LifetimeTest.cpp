// Objects freed while a binding call is still using them: by a finalizer that runs inside the
// call (a collection step during an allocation) or by a metamethod the call reaches. Each case
// must end in a script error or the correct result; under the sanitizer build, never in a report.
#include <memory>
#include <vector>

#include "GraphicsFixture.h"

namespace {

// Collections at every allocation, so a finalizer runs inside the call under test.
const std::string everyStep =
    "collectgarbage('setpause', 0) collectgarbage('setstepmul', 0) collectgarbage() ";

// A proxy whose finalizer runs `code` once it is collected.
std::string OnCollect(const std::string& code) {
    return "local p = newproxy(true) getmetatable(p).__gc = function() " + code + " end p = nil ";
}

class Lifetime : public GraphicsFixture {};

TEST_F(Lifetime, FreedReceiversAndArgumentsEndInAnErrorOrTheResult) {
    struct Case {
        const char* name;
        std::string code;                  // sets the global `result`
        std::vector<std::string> outcomes; // "=value" for a result, otherwise the error's text
    };
    const std::string font = std::string("local f = Font.Create('") + TOVIK_FONT_PCX + "') ";
    const std::vector<Case> cases = {
        {"a view whose State is collected while it reads",
         everyStep + "local s = State.Create() s.t = {} local view = s.t s = nil result = view[1]",
         {"expected valid STable, got null", "Invalid index, `1'."}},
        {"a view written after its State is collected",
         everyStep + "local s = State.Create() s.t = {} local view = s.t s = nil view[1] = 5 result = 'done'",
         {"expected valid STable, got null", "=done"}},
        {"a view converted after its State is collected",
         everyStep + "local s = State.Create() s.t = {a = 1, b = 'x'} s.t.c = {} local view = s.t s = nil "
                     "result = State.ToTable(view).b",
         {"expected valid STable, got null", "=x"}},
        {"a view's string child after its State is collected",
         everyStep + "local s = State.Create() s.t = {name = 'abcdefghijklmnopqrstuvwxyz'} local view = s.t "
                     "s = nil result = view.name",
         {"expected valid STable, got null", "=abcdefghijklmnopqrstuvwxyz"}},
        {"a font freed by a finalizer while its argument is converted",
         everyStep + font + "local measure = f.Measure " + OnCollect("getmetatable(f).__gc(f)") +
             "result = measure(f, 12345)",
         {"expected valid Font, got null", "=40"}},
        {"a target bitmap freed by a finalizer while the text is converted",
         everyStep + font + "local b = Bitmap.Create(64, 16) local draw = f.Draw " +
             OnCollect("getmetatable(b).__gc(b)") + "draw(f, b, 0, 0, 0, 1, 12345) result = 'drawn'",
         {"expected valid Bitmap, got null", "=drawn"}},
        {"a state saved while its path is converted and it is freed",
         everyStep + "local s = State.Create() s.a = 1 local save = s.SaveToFile " +
             OnCollect("getmetatable(s).__gc(s)") + "save(s, 12345) result = 'saved'",
         {"expected valid State, got null", "=saved"}},
        {"a registered path unregistered while it is pushed",
         everyStep +
             "Game:RegisterObject('a path longer than fifteen bytes', 'name') "
             "local get = Game.GetObjectRegisteredPath " +
             OnCollect("Game:UnregisterObject('name')") + "result = get(Game, 'name')",
         {"=a path longer than fifteen bytes", "=nil"}},
        {"a state freed by a metamethod of the value assigned into it",
         "local s = State.Create() local value = newproxy(true) "
         "setmetatable(getmetatable(value), {__index = function() getmetatable(s).__gc(s) return 'Boolean' "
         "end}) "
         "s.k = value result = 'assigned'",
         {"string expected, got nil"}},
        {"a state freed by hand is null from then on",
         "local s = State.Create() s.a = 1 getmetatable(s).__gc(s) result = s.a",
         {"expected valid State, got null"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const auto error = Run(c.code);
        std::string outcome;
        if (!error) outcome = "=" + Eval("result");
        bool accepted = false;
        for (const std::string& expected : c.outcomes)
            accepted = accepted || (error ? expected[0] != '=' && error->find(expected) != std::string::npos
                                          : outcome == expected);
        EXPECT_TRUE(accepted) << (error ? "error: " + *error : "result: " + outcome);
        // The engine goes on working after the call.
        EXPECT_EQ(Eval("Point.Create(1, 2).X"), "1");
    }
}

TEST(DeferredRelease, WaitsForTheOutermostBindingCall) {
    bool released = false;
    auto release = [](void* flag) { *static_cast<bool*>(flag) = true; };
    {
        script::detail::CallScope outer;
        {
            script::detail::CallScope inner;
            script::DeferRelease(&released, release);
        }
        EXPECT_FALSE(released);
    }
    EXPECT_TRUE(released);
    released = false;
    script::DeferRelease(&released, release); // no call running: at once
    EXPECT_TRUE(released);
}

// Lua drops the finalizer of an object that comes due while the script is at its C call limit
// (deep recursion through pcall), so such boxes are never collected; their objects are still
// freed when the state is closed.
struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
constexpr const char* countedClass = "Counted";
int CountedMake(lua_State* L) {
    auto object = std::make_unique<Counted>();
    script::PushBox(L, object.get(), false, countedClass, nullptr, &script::DeleteObject<Counted>);
    object.release();
    return 1;
}
int CountedCollect(lua_State* L) {
    return script::CollectBox<Counted>(L, countedClass);
}

TEST(DeferredRelease, ObjectsWhoseFinalizerLuaDroppedAreFreedAfterClosing) {
    lua_State* L = luaL_newstate();
    script::InstallReleaseAtClose(L);
    luaL_openlibs(L);
    const luaL_Reg methods[] = {{"__gc", TOVIK_FN(CountedCollect)}, {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Make", TOVIK_FN(CountedMake)}, {nullptr, nullptr}};
    script::RegisterClass(L, countedClass, methods, statics);
    lua_pop(L, 1);
    ASSERT_EQ(luaL_dostring(L, "local function dive(depth) "
                               "  for i = 1, 500 do local kept = Counted.Make() end "
                               "  if depth > 0 then pcall(dive, depth - 1) end "
                               "end "
                               "for round = 1, 5 do dive(300) end "
                               // Still held at the close: its own finalizer frees it, once.
                               "survivor = Counted.Make()"),
              0)
        << lua_tostring(L, -1);
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    // The premise: some finalizers were dropped besides the survivor (otherwise this shows nothing).
    ASSERT_GT(Counted::alive, 1);
    script::CloseState(L);
    EXPECT_EQ(Counted::alive, 0);
}

} // namespace
