// State files and the data file stream: saving and loading a large options-like tree, and
// reading a map-sized file of integers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/DataFile.h"
#include "state/State.h"

namespace {

// A file name prefix rather than a directory: with /tmp as the temporary folder, "save.state"
// becomes /tmp/tovik-bench-save.state, so nothing has to be created first.
const std::string folder = (std::filesystem::temp_directory_path() / "tovik-bench-").string();

// 1,000 tables of 100 leaves each: numbers, strings and booleans in turn.
std::unique_ptr<State> BigTree() {
    auto state = State::CreateWithEngineSerializers();
    for (int t = 0; t < 1000; ++t) {
        auto table = state->MakeNode("Table");
        // The cast is unchecked and relies on the name "Table" yielding an STable; the leaf casts
        // below depend on their names in the same way.
        auto& inner = static_cast<STable&>(*table);
        for (int l = 0; l < 100; ++l) {
            const std::string key = "Leaf" + std::to_string(l);
            // With l from 0 to 99, each table gets 34 numbers, 33 strings and 33 booleans.
            switch (l % 3) {
            case 0: {
                auto node = inner.MakeNode("Number");
                // Differs for every number in the tree: table 2, leaf 3 holds 203.
                static_cast<NumberState&>(*node).value = t * 100.0 + l;
                inner.SetChild(key, std::move(node));
                break;
            }
            case 1: {
                auto node = inner.MakeNode("String");
                static_cast<StringState&>(*node).value = "Value of leaf " + std::to_string(l);
                inner.SetChild(key, std::move(node));
                break;
            }
            default: {
                auto node = inner.MakeNode("Boolean");
                // Leaves 2, 5, 8 and 11 arrive here, so the values alternate: false, true, false,
                // true.
                static_cast<BooleanState&>(*node).value = l % 2;
                inner.SetChild(key, std::move(node));
            }
            }
        }
        // The finished table is moved into the tree, so `inner` has to be filled before this.
        state->SetChild("Table" + std::to_string(t), std::move(table));
    }
    return state;
}

// The tree is built once, untimed, and each pass saves it to the same path. The size is read after
// the loop and before the file is removed.
void BM_SaveTree(benchmark::State& bench) {
    const auto tree = BigTree();
    const std::string path = folder + "save.state";
    for (auto _ : bench)
        tree->SaveToFile(path);
    bench.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveTree)->Unit(benchmark::kMillisecond);

void BM_LoadTree(benchmark::State& bench) {
    const std::string path = folder + "load.state";
    BigTree()->SaveToFile(path);
    for (auto _ : bench) {
        // A new tree for each pass, so no load starts with the children of the one before;
        // creating it is part of the measured time.
        auto tree = State::CreateWithEngineSerializers();
        tree->LoadFromFile(path);
        benchmark::DoNotOptimize(tree->GetChildren().size());
    } // the tree is freed inside the timed loop as well
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond);

void BM_ReadInts(benchmark::State& bench) {
    const int count = 2000000; // 8 MB: a 1000 x 1000 map of 32-bit values plus its headers
    const std::string path = folder + "ints.bin";
    {
        // The inner scope ends the writer's life before the first reader opens the file. The
        // values are products in unsigned arithmetic, which wrap modulo 2^32 instead of
        // overflowing.
        DataFile file(path, DataFile::Write);
        for (int i = 0; i < count; ++i)
            file.WriteInt(i * 2654435761u);
        file.Close();
    }
    for (auto _ : bench) {
        // Reopening on each pass starts the reads at the beginning again, and puts the opening
        // inside the timing.
        DataFile file(path, DataFile::Read);
        // Unsigned, because two million arbitrary 32-bit values would overflow a signed sum, which
        // is undefined. Passing the sum on keeps the reads from being optimised away.
        std::uint32_t sum = 0;
        for (int i = 0; i < count; ++i)
            sum += static_cast<std::uint32_t>(file.ReadInt());
        benchmark::DoNotOptimize(sum);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadInts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
