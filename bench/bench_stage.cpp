// Stages, the engine's headline figure. One frame is what the frame loop does for a game with one
// stage: Stage:Update (the tile animation, the objects' Update and synchronisation, the sort),
// clearing the double buffer, Stage:Draw (fill, one shader over the 40 x 30 view of 16 x 16
// cells, the cells, the objects' culling, Draw and synchronisation), the frame-rate line and the
// copy to a screen-sized bitmap. Objects are bench/stage/Walker.lua: Update reads and writes
// Location, Draw fills a 16 x 16 rectangle at the object's place relative to the camera.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Game.h"
#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "script/Binding.h"
#include "script/ScriptHost.h"

namespace {

constexpr int screenWidth = 640, screenHeight = 480;
const std::string stageFolder = TOVIK_BENCH_DIR "/stage/";

// How the bench game's Utilities.DuplicateGlobalTable makes each script's environment: a full copy
// of the globals, or an empty table that reads through to them.
enum class Environments { Copied, Shared };

// A headless engine holding one stage of `objects` walkers, with or without its shader.
struct StageScene {
    StageScene(int objects, bool shader, Environments environments = Environments::Copied) {
        static const bool started = [] {
            install_allegro(SYSTEM_NONE, &errno, atexit);
            set_color_depth(32);
            graphics::InstallDefaultBlender();
            return true;
        }();
        (void)started;
        folder = std::filesystem::temp_directory_path() / ("tovik-bench-stage-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "Logs");
        game = std::make_unique<Game>(std::vector<std::string>{(folder / "tovik").string()});
        game->InitializeHeadless(folder.string() + "/");
        L = game->LuaState();
        doubleBuffer = std::make_unique<Bitmap>(screenWidth, screenHeight, 0);
        screen = std::make_unique<Bitmap>(screenWidth, screenHeight, 0);
        font = std::make_unique<Font>(TOVIK_FONT_PCX);
        white = makecol(255, 255, 255);
        const std::string duplicate =
            environments == Environments::Copied
                ? "function Utilities.DuplicateGlobalTable() local t = {} for k, v in pairs(_G) do t[k] = v "
                  "end "
                  "return t end "
                : "function Utilities.DuplicateGlobalTable() return setmetatable({}, {__index = _G}) end ";
        const std::string setup =
            "Tovik = {} Utilities = {} " + duplicate + "Game:RegisterObject('" + stageFolder +
            "Walker.lua', 'Walker') "
            "ObjectCount = " +
            std::to_string(objects) + " ShaderPath = " + (shader ? "'" + stageFolder + "Tint.lua'" : "nil") +
            " TheStage = Stage.Create(State.Create(), '" + stageFolder +
            "Arena.lua') "
            "local origin = Point.Create(0, 0) "
            "function Frame(target) TheStage:Update(0.015) target:Clear(0) TheStage:Draw(target, origin) end";
        if (luaL_dostring(L, setup.c_str()) != 0) error = lua_tostring(L, -1);
        lua_settop(L, 0);
        script::PushObject(L, doubleBuffer.get(), true, "Bitmap");
        target = luaL_ref(L, LUA_REGISTRYINDEX);
        // One frame outside the measurement (and outside Frame(), which the instruction counts
        // of bench/stage_instructions.py collect): the first pass sorts the objects into place.
        if (error.empty()) {
            lua_getglobal(L, "Frame");
            lua_rawgeti(L, LUA_REGISTRYINDEX, target);
            if (lua_pcall(L, 1, 0, 0) != 0) error = lua_tostring(L, -1);
            lua_settop(L, 0);
        }
    }
    ~StageScene() {
        doubleBuffer.reset();
        game.reset();
        std::filesystem::remove_all(folder);
    }

    // One pass of the frame loop's work for the stage; false with `error` set when it failed.
    [[gnu::noinline]] bool Frame() {
        lua_getglobal(L, "Frame");
        lua_rawgeti(L, LUA_REGISTRYINDEX, target);
        if (lua_pcall(L, 1, 0, 0) != 0) {
            error = lua_tostring(L, -1);
            lua_settop(L, 0);
            return false;
        }
        font->WriteLine("FPS: 66", -1, screenWidth / 2, static_cast<int>(FontDrawType::Centered),
                        *doubleBuffer, 0, white);
        doubleBuffer->BlitTo(*screen, 0, 0, 0, 0, screenWidth, screenHeight);
        return true;
    }

    std::filesystem::path folder;
    std::unique_ptr<Game> game;
    lua_State* L = nullptr;
    std::unique_ptr<Bitmap> doubleBuffer, screen;
    std::unique_ptr<Font> font;
    int white = 0;
    int target = LUA_NOREF;
    std::string error;
};

void Run(benchmark::State& bench, int objects, bool shader,
         Environments environments = Environments::Copied) {
    StageScene scene(objects, shader, environments);
    if (!scene.error.empty()) {
        bench.SkipWithError(scene.error.c_str());
        return;
    }
    for (auto _ : bench)
        if (!scene.Frame()) {
            bench.SkipWithError(scene.error.c_str());
            break;
        }
    bench.counters["objects"] = objects;
    // The objects one 15 ms frame would hold at this cost per object (the whole frame's cost shared
    // out among them, so it understates the count when N is small).
    if (objects > 0)
        bench.counters["per_15ms"] = benchmark::Counter(
            objects * 0.015 * static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}

// The tile view alone: advance, fill, one shader, the 1,200 cells; no objects.
void BM_TileView(benchmark::State& bench) {
    Run(bench, 0, bench.range(0) != 0);
}
BENCHMARK(BM_TileView)->ArgName("shader")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StageFrame(benchmark::State& bench) {
    Run(bench, static_cast<int>(bench.range(0)), true);
}
BENCHMARK(BM_StageFrame)->ArgName("objects")->DenseRange(1000, 12000, 1000)->Unit(benchmark::kMillisecond);

// The same frame when every script's environment reads through to the globals instead of holding
// a copy of them: each global a script names (Point, PrimitiveMode...) is then found through the
// environment's __index.
void BM_StageFrameShared(benchmark::State& bench) {
    Run(bench, static_cast<int>(bench.range(0)), true, Environments::Shared);
}
BENCHMARK(BM_StageFrameShared)
    ->ArgName("objects")
    ->DenseRange(1000, 12000, 1000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
