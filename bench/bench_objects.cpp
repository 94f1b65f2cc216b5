// Game objects: creating them (with the compiled-chunk cache and without it) and running the
// frame's work on 1,000 and 10,000 of them: the update pass (Update, synchronise, sort) alone and
// with the draw pass (Draw, synchronise). Every object runs the same small script file; the
// passes run inside a protected call, as a stage's Update and Draw do. `per_object` is CPU time
// per object; 15 ms divided by it is how many objects fit in one frame.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Game.h"
#include "graphics/Bitmap.h"
#include "script/ScriptHost.h"
#include "world/Objector.h"

namespace {

// Initialize spreads the objects over a 100-column grid; Update and Draw do nothing.
const char* const moverScript = R"(
Mover = {}
function Mover.Initialize(self, box, index)
    self.Location = Point.Create(index % 100, math.floor(index / 100))
end
function Mover.Update(self) end
function Mover.Draw(self, target, camera) end
)";

// A headless engine with the object script registered and an empty manager.
struct World {
    World() {
        static bool started = false;
        if (!started) {
            install_allegro(SYSTEM_NONE, &errno, atexit);
            set_color_depth(32);
            started = true;
        }
        folder = (std::filesystem::temp_directory_path() / "tovik-bench-objects/").string();
        std::filesystem::create_directories(folder + "Logs");
        std::ofstream(folder + "Mover.lua") << moverScript;
        game = std::make_unique<Game>(std::vector<std::string>{folder + "tovik"});
        game->InitializeHeadless(folder);
        L = game->LuaState();
        luaL_dostring(L, "Tovik = {} Utilities = {} function Utilities.DuplicateGlobalTable() "
                         "local t = {} for k, v in pairs(_G) do t[k] = v end return t end");
        game->ObjectRegistry()["Mover"] = folder + "Mover.lua";
        objector = std::make_unique<Objector>(L, *game);
    }
    ~World() {
        objector.reset();
        game.reset();
        std::filesystem::remove_all(folder);
    }

    // Runs `work` inside a protected call; a failure stops the benchmark.
    template <class Work> void Protected(benchmark::State& state, Work work) {
        struct Context {
            Work* work;
        } context{&work};
        const auto run = [](lua_State* L) -> int {
            (*static_cast<Context*>(lua_touserdata(L, 1))->work)();
            return 0;
        };
        if (lua_cpcall(L, run, &context) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }

    void AddObjects(benchmark::State& state, int count) {
        Protected(state, [&] {
            for (int i = 0; i < count; ++i) {
                lua_pushinteger(L, i);
                objector->Add(folder + "Mover.lua", lua_gettop(L));
                lua_pop(L, 1);
            }
        });
    }

    std::string folder;
    std::unique_ptr<Game> game;
    lua_State* L = nullptr;
    std::unique_ptr<Objector> objector;
};

// Time per object created: loading the file into a new environment, Initialize, synchronising.
void BM_AddObject(benchmark::State& state) {
    World world;
    script::SetChunkCacheEnabled(state.range(0) != 0);
    constexpr int batch = 1000;
    for (auto _ : state) {
        world.AddObjects(state, batch);
        state.PauseTiming();
        world.objector->DestroyAll();
        lua_gc(world.L, LUA_GCCOLLECT, 0);
        state.ResumeTiming();
    }
    script::SetChunkCacheEnabled(true);
    state.counters["per_object"] =
        benchmark::Counter(double(batch) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddObject)->ArgName("cache")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One update pass: Update and synchronisation of every object, then the sort.
void BM_UpdatePass(benchmark::State& state) {
    World world;
    const int count = static_cast<int>(state.range(0));
    world.AddObjects(state, count);
    for (auto _ : state)
        world.Protected(state, [&] { world.objector->Update(); });
    state.counters["per_object"] =
        benchmark::Counter(double(count) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdatePass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A frame's object work: the update pass, then the draw pass with every object in view.
void BM_UpdateAndDraw(benchmark::State& state) {
    World world;
    const int count = static_cast<int>(state.range(0));
    world.AddObjects(state, count);
    Bitmap target(64, 64, 0);
    Rectangle camera{0, 0, 100, 1000};
    Lifeline cameraOwner;
    for (auto _ : state)
        world.Protected(state, [&] {
            world.objector->Update();
            world.objector->Draw(target, camera, cameraOwner);
        });
    state.counters["per_object"] =
        benchmark::Counter(double(count) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateAndDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
