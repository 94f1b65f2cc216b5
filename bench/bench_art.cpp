// Art as games bring it: a 40-character TrueType line drawn from the glyph cache, 1,000
// sprite-sheet frames drawn blended by alpha, and a 40 x 30 stage view of 16 x 16 cells drawn with
// tile art against the plain colour cells.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/SpriteSheet.h"
#include "world/AnimatedMap.h"
#include "world/Map.h"
#include "world/StageView.h"
#include "world/TileArt.h"
#include "world/TileSheet.h"

namespace {

void StartLibrary() {
    static const bool started = [] {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(32);
        graphics::InstallDefaultBlender();
        return true;
    }();
    (void)started;
}

// A 32-bit image of frames x 16 pixels with alpha: a transparent ring, half-transparent edges.
std::unique_ptr<Bitmap> AlphaImage(int width, int height) {
    auto image = std::make_unique<Bitmap>(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int u = x % 16, v = y % 16;
            const int alpha = (u == 0 || v == 0) ? 0 : (u == 1 || v == 1 || u == 15 || v == 15) ? 128 : 255;
            putpixel(image->Surface(), x, y, makeacol32(x * 7 % 256, y * 5 % 256, 90, alpha));
        }
    return image;
}

void BM_TrueTypeLineCached(benchmark::State& state) {
    StartLibrary();
    Font font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16);
    Bitmap target(640, 40, 0);
    const std::string line = "The quick brown fox jumps over 13 dogs!!"; // 40 characters
    const int white = makecol(255, 255, 255);
    font.WriteLine(line, -1, 0, 0, target, 10, white); // fills the cache
    for (auto _ : state) {
        font.WriteLine(line, -1, 0, 0, target, 10, white);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TrueTypeLineCached);

void BM_SpriteFramesBlended(benchmark::State& state) {
    StartLibrary();
    const auto image = AlphaImage(128, 64);
    SpriteSheet sheet(*image, 16, 16);
    Bitmap target(640, 480, 0);
    set_alpha_blender();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            sheet.Draw(target, i % 32, i * 37 % 620, i * 53 % 460, i % 2 == 1, i % 3 == 1, true);
        benchmark::ClobberMemory();
    }
    graphics::InstallDefaultBlender();
}
BENCHMARK(BM_SpriteFramesBlended)->Unit(benchmark::kMicrosecond);

// The view filled from a 40 x 30 map of 32 tiles; drawn with or without art.
void StageView40x30(benchmark::State& state, bool art) {
    StartLibrary();
    Map map(40, 30);
    auto sheet = std::make_shared<TileSheet>();
    for (int n = 0; n < 32; ++n) {
        TileSheetTile tile;
        tile.SetBorder(makecol(n * 8, 40, 40));
        tile.SetInner(makecol(40, n * 8, 40));
        tile.next = n;
        sheet->Add(tile);
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            map.At(x, y).index = (x + y * 7) % 32;
    AnimatedMap animated(map, sheet);
    StageView view(40, 30);
    view.Fill(animated, 0, 0);
    const auto image = AlphaImage(128, 64);
    const TileArt tiles(*image);
    Bitmap target(640, 480, 0);
    for (auto _ : state) {
        view.Draw(target, 0, 0, 16, 16, art ? &tiles : nullptr);
        benchmark::ClobberMemory();
    }
}
void BM_StageViewColourCells(benchmark::State& state) {
    StageView40x30(state, false);
}
void BM_StageViewTileArt(benchmark::State& state) {
    StageView40x30(state, true);
}
BENCHMARK(BM_StageViewColourCells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageViewTileArt)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
