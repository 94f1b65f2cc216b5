// No script can crash the engine: every function of every listed class is called with wrong
// receivers, wrong types, missing arguments, huge and negative numbers and emptied boxes. Each
// call must either work or raise a script error; a crash ends this test program.
#include "ScriptFixture.h"

#include <filesystem>
#include <fstream>

#include "StageStandIn.h"

namespace {

// Class name, then a Lua expression that makes a live box of it.
const std::pair<const char*, const char*> samples[] = {
    {"Control", "Control.Create(0, 1)"},
    {"Game", "Game"},
    {"Input", "Game.Input"},
    {"Loggy", "Game.Loggy"},
    {"Point", "Point.Create(3, 4)"},
    {"Rectangle", "Rectangle.Create(1, 2, 3, 4)"},
    {"Bitmap", "Bitmap.Create(16, 8)"},
    {"Font", "Font.Create('" TOVIK_FONT_PCX "')"},
    {"Graphics", "Graphics"},
    {"SpriteSheet", "SpriteSheet.Create(Bitmap.Create(12, 6), 4, 3)"},
    {"State", "State.Create()"},
    {"STable", "(function() Game.Options.t = {a = 1} return Game.Options.t end)()"},
    {"Sample", "Sample.Create(8000, 64, 1, SampleWave.Sine, 128, 100, {440, 880})"},
    {"ForEach", "ForEach.Create('*')"},
    {"Screeny", "Game.Screeny"},
    {"Objector", "TestStage.Objector"},
    {"GameObject", "TestStage.Objector:Add('Blank').Box"},
    {"TileSheet", "(function() local s = TileSheet.Create() s:Add(TileSheetTile.Create()) return s end)()"},
    {"TileSheetTile", "TileSheetTile.Create(1, 2, 3, 4)"},
    {"Map", "Map.Create(3, 2)"},
    {"MapTile", "Map.Create(3, 2):GetTileAtXY(Point.Create(2, 1))"},
    {"Dialog", "(function() local e = Dialog.Create(DialogType.EditBox) e.TextLength = 4 return e end)()"},
    {"DialogBuilder", "(function() local b = DialogBuilder.Create() b:Add(Dialog.Create(DialogType.Button)) "
                      "b:Add(Dialog.Create(DialogType.EditBox)) return b end)()"},
    {"Stage", "Stage.Create(State.Create(), Sweep.folder .. 'Plain.lua')"},
    {"SMapTile", "(function() Sweep.stage = Stage.Create(State.Create(), Sweep.folder .. 'Plain.lua') "
                 "Sweep.stage:Draw(Bitmap.Create(8, 8), Point.Create(0, 0)) return Sweep.cell end)()"},
};

const char* const sweep = R"(
local className, makeSample = ...
local values = { nil, true, 0, -1, 1e300, -1e300, 0/0, -2147483648, 2147483647, 4294967296,
                 "", "Tovik", string.rep("%s%d", 500), {}, function() end, coroutine.create(function() end),
                 Point.Create(-5, 7), Rectangle.Create(-1, -1, 1e9, -1e9), Game }
local count = 11 + 8
local metatable = debug.getregistry()[className]
local statics = rawget(_G, className)
local functions = {}
for name, f in pairs(metatable or {}) do
    if type(f) == "function" and name ~= "__gc" then functions[#functions + 1] = f end
end
if type(statics) == "table" then
    for _, f in pairs(statics) do functions[#functions + 1] = f end
end
local calls, errors = 0, 0
local function try(f, ...)
    calls = calls + 1
    local ok, message = pcall(f, ...)
    if not ok then
        errors = errors + 1
        assert(type(message) == "string", "error value is not a string: " .. type(message))
    end
end
local function sweepWith(receiver)
    for _, f in ipairs(functions) do
        try(f)
        try(f, receiver)
        for i = 1, count do
            local v = values[i]
            try(f, receiver, v)
            try(f, receiver, v, v)
            try(f, receiver, "X", v)
            try(f, receiver, 1, 2, v)
            try(f, receiver, v, 1, 2, 3, 4, 5, 6, 7, 8)
            try(f, v, receiver)
        end
    end
end
local sample = makeSample()
sweepWith(sample)
-- Empty an owned box through its collector, then use it again: every call must refuse it.
if metatable and metatable.__gc then
    metatable.__gc(sample)
    metatable.__gc(sample)
    sweepWith(sample)
end
collectgarbage()
return calls, errors
)";

class CrashSweep : public ScriptFixture,
                   public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(CrashSweep, EveryCallEndsInAResultOrAScriptError) {
    const auto [className, expression] = GetParam();
    // Calls such as SaveToFile(receiver, 0) write files named after the values: keep them here.
    const auto workingFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    struct Back {
        std::filesystem::path to;
        ~Back() { std::filesystem::current_path(to); }
    } back{workingFolder};
    // Game objects live in a manager that a stage would own; Blank keeps the box it is given.
    StageStandIn stage(L, *game);
    std::ofstream(folder + "Blank.lua")
        << "Blank = {} function Blank.Initialize(self, box) self.Box = box end";
    Ok("Game:RegisterObject('" + folder + "Blank.lua', 'Blank')");
    // A stage of one tile whose shader keeps the last cell it was given in Sweep.cell.
    Ok("Sweep = { folder = '" + folder + "' }");
    std::ofstream(folder + "Plain.lua")
        << "local sheet = TileSheet.Create() sheet:Add(TileSheetTile.Create()) "
           "Plain = { Map = Map.Create(3, 2), TileSheet = sheet, Shaders = { Sweep.folder .. 'Keep.lua' }, "
           "TileWidth = 2, TileHeight = 2, CameraWidth = 2, CameraHeight = 2 } "
           "function Plain.Initialize(self, stage) stage.Objector:Add('Blank') end";
    std::ofstream(folder + "Keep.lua") << "function Shade(cell) Sweep.cell = cell end";
    ASSERT_EQ(luaL_loadstring(L, sweep), 0);
    lua_pushstring(L, className);
    ASSERT_EQ(luaL_loadstring(L, (std::string("return ") + expression).c_str()), 0);
    ASSERT_EQ(lua_pcall(L, 2, 2, 0), 0) << lua_tostring(L, -1);
    EXPECT_GT(lua_tointeger(L, -2), 100);
    EXPECT_GT(lua_tointeger(L, -1), 0); // wrong receivers at least were refused
    lua_pop(L, 2);
    // The engine is still usable afterwards.
    EXPECT_EQ(Eval("Game.Version"), "0.1.50408");
}

INSTANTIATE_TEST_SUITE_P(Classes, CrashSweep, ::testing::ValuesIn(samples),
                         [](const auto& info) { return std::string(info.param.first); });

} // namespace
