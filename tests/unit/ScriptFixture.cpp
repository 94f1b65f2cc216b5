/*
 * Gives each test a fresh headless game in its own temporary folder and runs Lua text in that
 * game's state. SetUp starts the library, then the game, and takes L from it, so the script
 * helpers work only after SetUp. Ok and Error judge the result of Run, while Eval makes its own
 * call because it needs a value back.
 */
#include "ScriptFixture.h"

#include <allegro.h>

#include <cstdlib>
#include <filesystem>

void StartLibraryHeadless() {
    static bool started = false;
    // A test program that started the library with a real driver (under Xvfb) keeps it.
    if (started || system_driver) return;
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    set_color_depth(32);
    set_trans_blender(0, 0, 0, 255);
    started = true;
}

void ScriptFixture::SetUp() {
    StartLibraryHeadless();
    temp = std::make_unique<TempFolder>();
    folder = temp->path;
    std::filesystem::create_directories(folder + "Logs");
    std::filesystem::create_directories(folder + "Data/Game");
    game = std::make_unique<Game>(std::vector<std::string>{folder + "tovik", "--flag"});
    game->InitializeHeadless(folder);
    L = game->LuaState();
}

void ScriptFixture::TearDown() {
    // The game goes first because its teardown can still write to the logs in the folder.
    game.reset();
    temp.reset();
}

std::optional<std::string> ScriptFixture::Run(const std::string& code) {
    const int top = lua_gettop(L);
    std::optional<std::string> error;
    // The chunk name "=test" makes a first-line error read "test:1: ...". Load and run failures
    // both leave their message on top of the stack.
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        const char* text = lua_tostring(L, -1);
        error = text ? text : "(error object is not a string)";
    }
    lua_settop(L, top);
    return error;
}

void ScriptFixture::Ok(const std::string& code) {
    const auto error = Run(code);
    // The streamed text is evaluated only on failure, so *error then holds a message.
    EXPECT_FALSE(error) << "in: " << code << "\nerror: " << *error;
}

std::string ScriptFixture::Error(const std::string& code) {
    const auto error = Run(code);
    EXPECT_TRUE(error) << "expected an error from: " << code;
    return error.value_or("");
}

std::string ScriptFixture::Eval(const std::string& expression) {
    // tostring makes nil arrive as "nil" and true as "true".
    const std::string code = "return tostring(" + expression + ")";
    const int top = lua_gettop(L);
    std::string result;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        ADD_FAILURE() << "in: " << expression << "\nerror: " << lua_tostring(L, -1);
    } else {
        result = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return result;
}

std::string ScriptFixture::LogText(const std::string& name) const {
    return ReadText(folder + "Logs/" + name + ".log");
}
