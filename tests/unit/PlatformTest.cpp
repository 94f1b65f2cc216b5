// What differs between Windows and POSIX systems: UTF-8 file names, files created only when
// their name is free, the executable's folder and the message box switch.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Environment.h"
#include "TempFolder.h"
#include "core/DataFile.h"
#include "core/Platform.h"

namespace {

namespace fs = std::filesystem;

// "Blumenwiese-ä-日本" in UTF-8: letters outside every single-byte code page.
const std::string utf8Name = "Blumenwiese-\xC3\xA4-\xE6\x97\xA5\xE6\x9C\xAC.bin";

TEST(Platform, Utf8NamesReachTheFileSystemUnchanged) {
    TempFolder temp;
    std::FILE* file = core::OpenFile(temp / utf8Name, "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("flower", file);
    std::fclose(file);
    // The folder listing, decoded from the system's own names, gives back the same UTF-8 name.
    std::string listed;
    for (const auto& entry : fs::directory_iterator(core::PathOf(temp.path)))
        listed = core::NameOf(entry.path().filename());
    EXPECT_EQ(listed, utf8Name);
    file = core::OpenFile(temp / utf8Name, "rb");
    ASSERT_NE(file, nullptr);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 6u);
    std::fclose(file);
    EXPECT_STREQ(text, "flower");
}

TEST(Platform, ReplacingSavesKeepUtf8Names) {
    // Saved, then replaced by a second save: the temporary file's rename and the clean-up work on
    // the UTF-8 name, and nothing else is left in the folder.
    TempFolder temp;
    for (int value : {1, 2}) {
        DataFile file(temp / utf8Name, DataFile::Write | DataFile::Create);
        file.WriteInt(value);
        file.Close();
    }
    std::FILE* file = core::OpenFile(temp / utf8Name, "rb");
    ASSERT_NE(file, nullptr);
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 4u);
    std::fclose(file);
    EXPECT_EQ(std::string(bytes, 4), std::string("\x02\0\0\0", 4));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(core::PathOf(temp.path)))
        names.push_back(core::NameOf(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{utf8Name});
}

TEST(Platform, NewFileIsCreatedOnlyWhenTheNameIsFree) {
    TempFolder temp;
    std::FILE* first = core::CreateNewFile(temp / "save.tmp0");
    ASSERT_NE(first, nullptr);
    std::fputs("first", first);
    // A second creation of the same name fails while the first is open and after it is closed,
    // and leaves the first file's bytes alone.
    errno = 0;
    EXPECT_EQ(core::CreateNewFile(temp / "save.tmp0"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    std::fclose(first);
    errno = 0;
    EXPECT_EQ(core::CreateNewFile(temp / "save.tmp0"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadBytes(temp / "save.tmp0"), "first");
    fs::create_directory(temp / "folder");
    EXPECT_EQ(core::CreateNewFile(temp / "folder"), nullptr);
    EXPECT_EQ(core::CreateNewFile(temp / "missing/save.tmp0"), nullptr);
}

TEST(Platform, ReplacingSaveSkipsATemporaryNameAlreadyTaken) {
    // A file left where the save would put its first temporary file: the save still completes,
    // and the stranger's bytes are untouched.
    TempFolder temp;
    const std::string target = temp / "Slot.state";
    for (const char* taken : {".tmp0", ".tmp1"})
        WriteBytes(target + taken, "not mine");
    {
        DataFile file(target, DataFile::Write | DataFile::Create);
        file.WriteInt(7);
        file.Close();
    }
    EXPECT_EQ(ReadBytes(target), std::string("\x07\0\0\0", 4));
#ifdef _WIN32
    EXPECT_EQ(ReadBytes(target + ".tmp0"), "not mine");
    EXPECT_EQ(ReadBytes(target + ".tmp1"), "not mine");
#endif
}

TEST(Platform, ExecutableFolderHoldsTheRunningProgram) {
    const std::string folder = core::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.back() == '/' || folder.back() == '\\') << folder;
    bool found = false;
    for (const auto& entry : fs::directory_iterator(core::PathOf(folder)))
        if (entry.path().stem() == "unit_tests") found = true;
    EXPECT_TRUE(found) << folder;
}

// A new folder each time, under TMPDIR when it names one; an empty TMPDIR is no folder at all,
// as unset. (Windows takes its own temporary folder, whatever TMPDIR says.)
TEST(Platform, TemporaryFoldersAreNewAndWhereTMPDIRSays) {
    const char* saved = std::getenv("TMPDIR");
    const std::string previous = saved ? saved : "";
    TempFolder temp;
    const struct {
        const char* value; // null: unset
        std::string base;
    } cases[] = {{temp.path.c_str(), temp.path}, {"", "/tmp/"}, {nullptr, "/tmp/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        SetEnvironment("TMPDIR", c.value);
        const std::string first = core::MakeTemporaryFolder("tovik-platform.");
        const std::string second = core::MakeTemporaryFolder("tovik-platform.");
        SetEnvironment("TMPDIR", saved ? previous.c_str() : nullptr);
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        EXPECT_NE(first, second);
        EXPECT_TRUE(fs::is_directory(core::PathOf(first))) << first;
#ifndef _WIN32
        EXPECT_EQ(first.rfind(c.base, 0), 0u) << first;
        EXPECT_NE(first.find("/tovik-platform."), std::string::npos) << first;
#endif
        fs::remove(core::PathOf(first));
        fs::remove(core::PathOf(second));
    }
}

TEST(Platform, MessageBoxIsOffWhenTheEnvironmentSaysSo) {
    const char* saved = std::getenv("TOVIK_NO_MESSAGE_BOX");
    const std::string previous = saved ? saved : "";
    const struct {
        const char* value; // null: unset
        bool allowed;
    } cases[] = {{nullptr, true}, {"", true}, {"0", true}, {"1", false}, {"yes", false}};
    for (const auto& c : cases) {
        SetEnvironment("TOVIK_NO_MESSAGE_BOX", c.value);
        EXPECT_EQ(core::MessageBoxAllowed(), c.allowed) << (c.value ? c.value : "(unset)");
    }
    SetEnvironment("TOVIK_NO_MESSAGE_BOX", saved ? previous.c_str() : nullptr);
}

} // namespace
