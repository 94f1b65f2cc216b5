// Which script files changed between polls.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "core/FileWatch.h"

namespace {
void Write(const std::string& path, const std::string& text) {
    WriteBytes(path, text);
}
} // namespace

TEST(FileWatchTest, ReportsChangedFilesOnce) {
    TempFolder temp;
    const std::string folder = temp.path;
    std::filesystem::create_directories(folder + "Lua/Stage");
    Write(folder + "Lua/Stage/Crate.lua", "Crate = {}");
    Write(folder + "Lua/Notes.txt", "not a script");
    FileWatch watch(folder, ".lua");
    EXPECT_TRUE(watch.Changed().empty());

    // A size change is seen even where the clock's step is coarse.
    Write(folder + "Lua/Stage/Crate.lua", "Crate = { x = 1 }");
    Write(folder + "Lua/Notes.txt", "still not a script");
    Write(folder + "Lua/New.lua", "New = {}");
    const auto changed = watch.Changed();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(std::filesystem::path(changed[0]), std::filesystem::path(folder + "Lua/Stage/Crate.lua"));
    EXPECT_TRUE(watch.Changed().empty());

    // Saved by writing another file and renaming it over the old one.
    std::filesystem::remove(folder + "Lua/New.lua");
    EXPECT_TRUE(watch.Changed().empty());
    Write(folder + "Lua/New.tmp", "New = { saved = true }");
    std::filesystem::rename(folder + "Lua/New.tmp", folder + "Lua/New.lua");
    EXPECT_EQ(watch.Changed().size(), 1u);
}
