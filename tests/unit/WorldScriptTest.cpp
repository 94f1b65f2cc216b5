// Saving maps and tile sheets from scripts when the disk fills up: the earlier file survives
// and the script gets the error.
#ifndef _WIN32
#include <sys/mount.h>

#include <filesystem>

#include "ScriptFixture.h"

namespace {

// Mounts a 64 KB file system inside the temporary folder, so that a save can really run out of
// space without filling the machine's disk.
class WorldSaves : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        small = folder + "small";
        std::filesystem::create_directory(small);
        // Mounting needs privileges a test run may lack, so failure is only recorded here and the
        // test skips itself.
        mounted = mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    void TearDown() override {
        // The detaching form works even if something still has a file open there.
        if (mounted) umount2(small.c_str(), MNT_DETACH);
        ScriptFixture::TearDown();
    }
    std::string small;
    bool mounted = false;
};

TEST_F(WorldSaves, AFullDiskKeepsTheEarlierFileAndFailsTheScript) {
    if (!mounted) GTEST_SKIP() << "mounting a small file system is not allowed here";
    const struct {
        const char* file;
        const char* save; // writes well over 64 KB to `path`
    } cases[] = {
        {"big.map", "Map.Create(100, 100):SaveToFile(path)"},
        {"big.tiles", "local s = TileSheet.Create() for i = 1, 5000 do s:Add(TileSheetTile.Create()) end "
                      "s:SaveToFile(path)"},
    };
    for (const auto& c : cases) {
        const std::string path = small + "/" + c.file;
        // Stands for the previous save, which must survive the failed one.
        WriteBytes(path, "earlier");
        const std::string code = std::string("local path = '") + path + "' " + c.save;
        std::string message = Error(code);
        message.erase(0, message.find(": ") + 2); // the caller's position, "test:1: "
        EXPECT_EQ(message, path + " couldn't be written.\nOut of disk space? Invalid permissions?") << c.file;
        EXPECT_EQ(ReadBytes(path), "earlier") << c.file;
        // Counts the directory's entries: just the earlier file may remain.
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator(small), std::filesystem::directory_iterator()),
            1)
            << c.file << ": no temporary file left";
        // Leaves the directory empty, so the next case has its space and its count of one.
        std::filesystem::remove(path);
    }
}

} // namespace
#endif
