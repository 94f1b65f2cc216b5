// Map files: loading and saving a 1000 x 1000 map (8 MB of cells), the save synced to disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "world/Map.h"

namespace {

const std::string folder = (std::filesystem::temp_directory_path() / "tovik-bench-").string();

std::unique_ptr<Map> BigMap() {
    auto map = std::make_unique<Map>(1000, 1000);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x)
            map->At(x, y) = {(x * 7 + y) % 64, static_cast<std::uint32_t>(x ^ y)};
    return map;
}

void BM_SaveMap(benchmark::State& bench) {
    const auto map = BigMap();
    const std::string path = folder + "save.map";
    for (auto _ : bench)
        map->Save(path);
    bench.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveMap)->Unit(benchmark::kMillisecond);

void BM_LoadMap(benchmark::State& bench) {
    const std::string path = folder + "load.map";
    BigMap()->Save(path);
    for (auto _ : bench) {
        auto map = Map::Load(path);
        benchmark::DoNotOptimize(map->At(999, 999).index);
    } // the map is freed inside the timed loop as well
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
