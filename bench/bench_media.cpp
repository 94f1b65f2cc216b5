// Loading media files as scripts do (Bitmap.Create, Sample.Create): a 2048 x 2048 PNG, JPEG, BMP
// and TGA and a 10 s stereo Ogg Vorbis file, made once by ImageMagick and sox in a scratch folder.
//   build/bench_media --benchmark_repetitions=3 (compare the medians' CPU times)
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/Bitmap.h"
#include "sound/Sample.h"
#if __has_include("graphics/ImageFormats.h") // the library's own readers, before the media layer
#include "graphics/ImageFormats.h"
// The comma operator makes both calls one expression, so the macro works as a single statement;
// without the header it expands to nothing and leaves an empty statement.
#define TOVIK_REGISTER_READERS() (graphics::RegisterImageFormats(), RegisterSampleFileTypes())
#else
#define TOVIK_REGISTER_READERS()
#endif

namespace {

// The first call starts the library, registers the readers and makes the media files inside a
// static's initialiser; later calls only copy the stored path.
std::string Folder() {
    static const std::string folder = [] {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(32);
        TOVIK_REGISTER_READERS();
        const std::string dir = "/tmp/tovik-bench-media/";
        std::filesystem::create_directories(dir);
        const std::string picture = dir + "picture.miff";
        // Runs a command only when its file is missing, so files left by an earlier run are reused
        // and an edited command takes effect only once the old file is deleted. A failing command
        // aborts the program.
        const auto make = [&](const std::string& file, const std::string& command) {
            if (!std::filesystem::exists(dir + file) && std::system(command.c_str()) != 0) std::abort();
        };
        // This must come first, since the four conversions below read the MIFF file. The fixed
        // seed keeps the random plasma the same whenever it is regenerated.
        make("picture.miff", "convert -seed 1 -size 2048x2048 plasma:fractal -blur 0x1 " + picture);
        make("picture.png", "convert " + picture + " " + dir + "picture.png");
        make("picture.jpg", "convert " + picture + " -quality 90 " + dir + "picture.jpg");
        make("picture.bmp", "convert " + picture + " BMP3:" + dir + "picture.bmp");
        make("picture.tga", "convert " + picture + " " + dir + "picture.tga");
        // Two sines for two channels: 440 Hz in one and 660 Hz in the other, 441,000 samples each.
        make("music.ogg", "sox -n -r 44100 -c 2 " + dir + "music.ogg synth 10 sine 440 sine 660 2>/dev/null");
        return dir;
    }();
    return folder;
}

// The path is built before the loop, which keeps the setup in Folder() out of the timing. The
// bitmap's destruction at the end of each pass is timed.
void LoadBitmap(benchmark::State& state, const char* file) {
    const std::string path = Folder() + file;
    for (auto _ : state) {
        Bitmap bitmap(path);
        benchmark::DoNotOptimize(bitmap.Surface());
    }
}
// The second argument only labels the case, as in LoadBitmap/png; the third is the file to load.
BENCHMARK_CAPTURE(LoadBitmap, png, "picture.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadBitmap, jpeg, "picture.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadBitmap, bmp, "picture.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadBitmap, tga, "picture.tga")->Unit(benchmark::kMillisecond);

void LoadOgg(benchmark::State& state) {
    const std::string path = Folder() + "music.ogg";
    for (auto _ : state) {
        auto sample = Sample::Load(path);
        if (!sample) state.SkipWithError("the Ogg file did not load");
        benchmark::DoNotOptimize(sample.get());
    }
}
BENCHMARK(LoadOgg)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
