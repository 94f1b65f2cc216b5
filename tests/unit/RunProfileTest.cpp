// The run's profile: marks give the time between them to parts, without a gap; the overlay names
// the scripts the sampler found busiest.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "core/RunProfile.h"
#include "engine/ProfileOverlay.h"
#include "script/ScriptSampler.h"

TEST(RunProfileTest, TheLastSecondsPartsCoverTheSecond) {
    RunProfile profile;
    // Frames of a drawing and a wait each, until the profile's clock has closed a second.
    long long frames = 0;
    while (profile.FramesOfLastSecond() == 0) {
        profile.Mark(RunProfile::Drawing);
        profile.Mark(RunProfile::Waiting);
        profile.CountFrame();
        ++frames;
    }
    EXPECT_EQ(profile.FramesOfLastSecond(), frames);
    const auto& parts = profile.PartsOfLastSecond();
    double perFrame = 0;
    for (double part : parts)
        perFrame += part;
    EXPECT_GT(parts[RunProfile::Drawing], 0);
    EXPECT_EQ(parts[RunProfile::Input], 0);
    // Milliseconds a frame times the frames: the whole second without a gap, and no more than the
    // last frame past it (bounded loosely: a busy machine may hold that frame up).
    EXPECT_GE(perFrame * static_cast<double>(frames), 999.9);
    EXPECT_LT(perFrame * static_cast<double>(frames), 2000.0);
    const std::string report = profile.Report();
    EXPECT_NE(report.find(std::to_string(frames) + " frames in "), std::string::npos) << report;
    EXPECT_NE(report.find("waiting for the timer"), std::string::npos);
}

namespace {
// Runs a chunk named as a game's script file would be.
void RunScript(lua_State* L, const char* file, const char* code) {
    ASSERT_EQ(luaL_loadbuffer(L, code, std::strlen(code), file), 0) << lua_tostring(L, -1);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
}
const char* const slowLoop = "local s = 0 for i = 1, 200000 do s = s + i end";
const char* const quickLoop = "local s = 0 for i = 1, 2000 do s = s + i end";
} // namespace

// The overlay's list of costly scripts: the sampler counts instructions, not time, so the file
// that runs a hundred times as many of them heads the last second's list on any machine.
TEST(RunProfileTest, TheOverlayNamesTheScriptThatCostTheMostInTheLastSecond) {
    lua_State* L = luaL_newstate();
    script::ForgetSecond();
    script::StartSampling(L);
    RunScript(L, "@Content/Lua/Objects/Quick.lua", quickLoop);
    RunScript(L, "@Content/Lua/Objects/Slow.lua", slowLoop);
    RunScript(L, "@Content/Lua/Screens/Title.lua", quickLoop);
    script::CloseSecond();
    const auto files = script::LastSecondFiles();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].first, "Content/Lua/Objects/Slow.lua");

    const RunProfile profile;
    const std::vector<std::string> lines = ProfileOverlayLines(profile, files);
    ASSERT_EQ(lines.size(), RunProfile::partCount + 2 + 3u);
    const std::string& costliest = lines[RunProfile::partCount + 2];
    EXPECT_NE(costliest.find("Content/Lua/Objects/Slow.lua"), std::string::npos) << costliest;
    EXPECT_GT(std::stod(costliest), 90.0) << costliest;
    // The same list as the log line the overlay leaves when it is hidden.
    const std::string shares = ScriptShares(files);
    EXPECT_EQ(shares.rfind("scripts by share of the last second's samples: ", 0), 0u) << shares;
    EXPECT_LT(shares.find("Slow.lua"), shares.find("Quick.lua")) << shares;

    // Hidden again: the hook is off, nothing more is counted, and the next second lists nothing.
    const long long before = script::TakeSamples().total;
    script::StopSampling(L);
    RunScript(L, "@Content/Lua/Objects/Slow.lua", slowLoop);
    EXPECT_EQ(script::TakeSamples().total, before);
    script::CloseSecond();
    EXPECT_TRUE(script::LastSecondFiles().empty());
    lua_close(L);
}

TEST(RunProfileTest, TheOverlayKeepsTheNameOfADeepScriptFile) {
    const RunProfile profile;
    const std::string deep = "Content/Lua/" + std::string(60, 'd') + "/Objects/Gardener.lua";
    const auto lines = ProfileOverlayLines(profile, {{deep, 3}, {"Game.lua", 1}});
    const std::string& first = lines[RunProfile::partCount + 2];
    EXPECT_NE(first.find(" 75.0%"), std::string::npos) << first;
    EXPECT_NE(first.find("/Objects/Gardener.lua"), std::string::npos) << first;
    EXPECT_LE(first.size(), 50u) << first;
    // Before any sample the overlay says so rather than listing nothing under a heading.
    const auto empty = ProfileOverlayLines(profile, {});
    EXPECT_EQ(empty.back(), "scripts: no samples yet");
}
