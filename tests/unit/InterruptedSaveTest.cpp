// A state file save killed at any moment (SIGKILL, so nothing of the engine runs afterwards)
// leaves the file as it was or as the save made it, never half written; the temporary files
// of killed saves are left alone while fresh and removed by a later save once they are old.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "core/Exception.h"
#include "state/State.h"

namespace fs = std::filesystem;

namespace {

constexpr int entryCount = 12000; // a state file of about 800 kB

// A large state: every entry holds the same long text, and "Generation" tells the saves apart.
std::unique_ptr<State> MakeLargeState(double generation) {
    auto state = State::CreateWithEngineSerializers();
    char key[16];
    for (int i = 0; i < entryCount; ++i) {
        std::snprintf(key, sizeof key, "k%06d", i);
        auto node = state->MakeNode("String");
        static_cast<StringState&>(*node).value = std::string(40, static_cast<char>('a' + i % 26));
        state->SetChild(key, std::move(node));
    }
    auto number = state->MakeNode("Number");
    static_cast<NumberState&>(*number).value = generation;
    state->SetChild("Generation", std::move(number));
    return state;
}

// The generation of a complete file, or -1 when it does not load or lacks anything.
double LoadGeneration(const std::string& path) {
    try {
        auto state = State::CreateWithEngineSerializers();
        state->LoadFromFile(path);
        if (state->GetChildren().size() != entryCount + 1u) return -1;
        char key[16];
        for (int i = 0; i < entryCount; i += 997) {
            std::snprintf(key, sizeof key, "k%06d", i);
            const auto* text = dynamic_cast<const StringState*>(state->GetChild(key));
            if (!text || text->value != std::string(40, static_cast<char>('a' + i % 26))) return -1;
        }
        const auto* number = dynamic_cast<const NumberState*>(state->GetChild("Generation"));
        return number ? number->value : -1;
    } catch (const Exception&) {
        return -1;
    }
}

#ifndef _WIN32
std::vector<fs::path> Leftovers(const TempFolder& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder.path))
        if (entry.path().filename().string().starts_with("Big.state.tmp")) found.push_back(entry.path());
    return found;
}

// Forks a child that saves generations start, start + 1, ... over and over, tells the parent
// through the pipe once its state is built, and is killed by the parent after `delay`.
void SaveUntilKilled(const std::string& path, double start, std::chrono::microseconds delay) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        auto state = MakeLargeState(start);
        if (write(ready[1], "r", 1) != 1) _exit(3);
        for (double generation = start;; ++generation) {
            static_cast<NumberState*>(state->GetChild("Generation"))->value = generation;
            state->SaveToFile(path);
        }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving child ended by itself";
}

TEST(InterruptedSave, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
    TempFolder folder;
    const std::string path = folder / "Big.state";
    MakeLargeState(0)->SaveToFile(path);
    ASSERT_EQ(LoadGeneration(path), 0);
    // Kills spread over the first saves: the delays reach twice the length of one.
    const auto begin = std::chrono::steady_clock::now();
    MakeLargeState(0)->SaveToFile(path);
    const auto saveTime =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    std::mt19937 random(16);
    std::uniform_int_distribution<long> moment(0, 2 * saveTime.count() + 1000);

    constexpr int kills = 50;
    double generation = 0, previous = 0;
    int midSave = 0, advanced = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const double start = generation + 1;
        SaveUntilKilled(path, start, std::chrono::microseconds(moment(random)));
        if (!Leftovers(folder).empty()) ++midSave;
        const double found = LoadGeneration(path);
        // The file is whole: the one before this child, or one the child completed.
        ASSERT_TRUE(found == previous || found >= start) << "the file holds generation " << found;
        if (found >= start) {
            ++advanced;
            previous = found;
        }
        generation = std::max(generation + 1, found + 1);
        for (const fs::path& leftover : Leftovers(folder)) {
            // Old temporary files are taken for what they are: a later save removes them.
            fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::minutes(5));
        }
    }
    // Both outcomes came up, so the moments did reach into saves.
    EXPECT_GT(midSave, 0);
    EXPECT_GT(advanced, 0);
    std::printf("%d kills: %d in the middle of a write, %d after a completed save\n", kills, midSave,
                advanced);

    // A save that completes cleans up after the killed ones, and still reads back.
    const auto before = Leftovers(folder).size();
    MakeLargeState(generation)->SaveToFile(path);
    EXPECT_EQ(LoadGeneration(path), generation);
    EXPECT_TRUE(Leftovers(folder).empty()) << before << " leftover(s) before the save";
    EXPECT_EQ(folder.FileCount(), 1u);
}
#endif

TEST(InterruptedSave, AFreshTemporaryFileIsLeftToWhoeverWritesIt) {
    TempFolder folder;
    const std::string path = folder / "Big.state";
    WriteBytes(path + ".tmpAbC123", "being written");
    WriteBytes(path + ".tmpOld456", "old");
    fs::last_write_time(path + ".tmpOld456", fs::file_time_type::clock::now() - std::chrono::minutes(2));
    // Named like a temporary file of another pattern, or of another file: never touched.
    for (const char* name :
         {"Big.state.tmp", "Big.state.tmp12345", "Big.state.tmp1234567", "Other.state.tmpAbC123"}) {
        WriteBytes(folder / name, "unrelated");
        fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    }
    fs::create_directory(path + ".tmpDir123");
    fs::last_write_time(path + ".tmpDir123", fs::file_time_type::clock::now() - std::chrono::minutes(2));
    MakeLargeState(1)->SaveToFile(path);
    EXPECT_EQ(LoadGeneration(path), 1);
    EXPECT_EQ(ReadBytes(path + ".tmpAbC123"), "being written");
    EXPECT_FALSE(fs::exists(path + ".tmpOld456"));
    EXPECT_TRUE(fs::is_directory(path + ".tmpDir123"));
    EXPECT_EQ(folder.FileCount(), 7u);
}

} // namespace
