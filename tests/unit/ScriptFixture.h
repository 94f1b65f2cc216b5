// A headless engine for tests: the library under SYSTEM_NONE at 32-bit depth, a Game with its
// logs in a temporary folder, the Lua state and the whole script API, and the global `Game`.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "TempFolder.h"
#include "engine/Game.h"

// Starts the library once per test program (no display needed).
void StartLibraryHeadless();

class ScriptFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs Lua code; returns the error message when it fails, nothing when it succeeds.
    std::optional<std::string> Run(const std::string& code);
    // Runs code that must succeed (a failure is reported as a test failure).
    void Ok(const std::string& code);
    // Runs code that must fail; returns its message.
    std::string Error(const std::string& code);
    // Runs `return <expression>` and gives the result as text (tostring of the value).
    std::string Eval(const std::string& expression);
    // The text of a log file of this game.
    std::string LogText(const std::string& name) const;

    std::unique_ptr<TempFolder> temp;
    std::string folder; // the game folder, with its trailing separator
    std::unique_ptr<Game> game;
    lua_State* L = nullptr;
};
