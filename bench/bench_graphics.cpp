// A full frame of drawing: 1,200 cells of 16 x 16 (filled, then outlined) covering 640 x 480, the
// frame-rate line and the copy to a screen-sized bitmap. Once with every primitive drawn through
// the script API (one Lua call each, from Core.Draw as the frame loop calls it), once drawn by C++
// directly: the floor the script-driven frame is measured against.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "script/Binding.h"
#include "engine/ScriptApi.h"
#include "script/ScriptHost.h"

namespace {

constexpr int screenWidth = 640, screenHeight = 480, cell = 16;
constexpr int columns = screenWidth / cell, rows = screenHeight / cell; // 40 x 30 = 1,200 cells

// Builds the cells' rectangles and colours once, as a game would, and draws them every frame.
const char* const gameScript = R"(
Core = {}
local cells, fills, lines = {}, {}, {}
for row = 0, 29 do
    for column = 0, 39 do
        cells[#cells + 1] = Rectangle.Create(column * 16, row * 16, 15, 15)
        fills[#fills + 1] = Graphics.MakeColor(column * 6, row * 8, 128)
        lines[#lines + 1] = Graphics.MakeColor(255, 255 - row * 8, column * 6)
    end
end
local Filled, Lined = PrimitiveMode.Filled, PrimitiveMode.Lined
function Core.Draw(core, target)
    for i = 1, #cells do
        target:DrawPrimitive(cells[i], Filled, fills[i])
        target:DrawPrimitive(cells[i], Lined, lines[i])
    end
end
)";

struct Scene {
    Scene() {
        static const bool started = [] {
            install_allegro(SYSTEM_NONE, &errno, atexit);
            set_color_depth(32);
            graphics::InstallDefaultBlender();
            return true;
        }();
        (void)started;
        doubleBuffer = std::make_unique<Bitmap>(screenWidth, screenHeight, 0);
        screen = std::make_unique<Bitmap>(screenWidth, screenHeight, 0);
        font = std::make_unique<Font>(TOVIK_FONT_PCX);
        white = makecol(255, 255, 255);
    }

    // The end of every frame: the frame-rate line and the copy to the screen.
    void Finish() {
        font->WriteLine("FPS: 66", -1, screenWidth / 2, static_cast<int>(FontDrawType::Centered),
                        *doubleBuffer, 0, white);
        doubleBuffer->BlitTo(*screen, 0, 0, 0, 0, screenWidth, screenHeight);
    }

    std::unique_ptr<Bitmap> doubleBuffer, screen;
    std::unique_ptr<Font> font;
    int white = 0;
};

int PushBox(lua_State* L, void* context) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, *static_cast<int*>(context));
    return 1;
}

void BM_FrameThroughScripts(benchmark::State& bench) {
    Scene scene;
    lua_State* L = luaL_newstate();
    script::RegisterScriptApi(L);
    lua_settop(L, 0);
    if (luaL_dostring(L, gameScript) != 0) {
        bench.SkipWithError(lua_tostring(L, -1));
        return;
    }
    script::PushObject(L, scene.doubleBuffer.get(), true, "Bitmap");
    int box = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : bench) {
        scene.doubleBuffer->Clear(0);
        script::CallScriptFunction(L, script::ScriptTarget{}, "Draw", true, PushBox, &box);
        scene.Finish();
    }
    bench.counters["cells"] = columns * rows;
    lua_close(L);
}
BENCHMARK(BM_FrameThroughScripts)->Unit(benchmark::kMicrosecond);

void BM_FrameInCpp(benchmark::State& bench) {
    Scene scene;
    BITMAP* target = scene.doubleBuffer->Surface();
    for (auto _ : bench) {
        clear_to_color(target, 0);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const int x = column * cell, y = row * cell;
                rectfill(target, x, y, x + cell - 1, y + cell - 1, makecol(column * 6, row * 8, 128));
                rect(target, x, y, x + cell - 1, y + cell - 1, makecol(255, 255 - row * 8, column * 6));
            }
        scene.Finish();
    }
    bench.counters["cells"] = columns * rows;
}
BENCHMARK(BM_FrameInCpp)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
