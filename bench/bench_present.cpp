// The copy of the 640 x 480 picture to the screen at the end of every frame: at scale 1 (a plain
// blit), and at scales 2 and 3 by the engine's own row-widening copy and by the library's
// stretch_blit, into memory bitmaps of the screen's size (no display needed).
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>

#include "graphics/Display.h"

namespace {

struct Surfaces {
    explicit Surfaces(int scale) {
        static const bool started = [] {
            install_allegro(SYSTEM_NONE, &errno, atexit);
            set_color_depth(32);
            return true;
        }();
        (void)started;
        picture = create_bitmap(Display::pictureWidth, Display::pictureHeight);
        target = create_bitmap(Display::pictureWidth * scale, Display::pictureHeight * scale);
        for (int y = 0; y < picture->h; ++y)
            for (int x = 0; x < picture->w; ++x)
                putpixel(picture, x, y, makecol(x & 255, y & 255, (x ^ y) & 255));
    }
    ~Surfaces() {
        destroy_bitmap(picture);
        destroy_bitmap(target);
    }
    BITMAP* picture;
    BITMAP* target;
};

void BM_PresentOwnCopy(benchmark::State& bench) {
    const int scale = static_cast<int>(bench.range(0));
    Surfaces surfaces(scale);
    const PicturePlacement placement{scale, 0, 0};
    for (auto _ : bench) {
        PresentScaled(surfaces.picture, surfaces.target, placement);
        benchmark::ClobberMemory();
    }
    bench.counters["scale"] = scale;
}
BENCHMARK(BM_PresentOwnCopy)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_PresentStretchBlit(benchmark::State& bench) {
    const int scale = static_cast<int>(bench.range(0));
    Surfaces surfaces(scale);
    for (auto _ : bench) {
        stretch_blit(surfaces.picture, surfaces.target, 0, 0, surfaces.picture->w, surfaces.picture->h, 0, 0,
                     surfaces.target->w, surfaces.target->h);
        benchmark::ClobberMemory();
    }
    bench.counters["scale"] = scale;
}
BENCHMARK(BM_PresentStretchBlit)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
