// Directory search from scripts: attribute filters, accumulation over searches, missing folders.
#include <filesystem>

#include "ScriptFixture.h"

namespace {

class ForEachTest : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // A folder with two files, a hidden file and two sub-folders.
        root = folder + "Search/";
        std::filesystem::create_directories(root + "Levels");
        std::filesystem::create_directories(root + "Saves");
        WriteBytes(root + "a.txt", "a");
        WriteBytes(root + "b.xml", "b");
        WriteBytes(root + ".hidden", "h");
    }
    // Runs a search script on the pattern (as `search`) and returns the paths it ends with,
    // sorted and joined by spaces, folder part removed.
    std::string Found(const std::string& settings, const std::string& pattern = "*") {
        Ok("search = ForEach.Create('" + root + pattern + "') " + settings);
        return Eval("(function() local names = {} for i, path in ipairs(search:Search()) do "
                    "assert(path:sub(1, #'" +
                    root + "') == '" + root +
                    "', path) "
                    "names[i] = path:sub(#'" +
                    root +
                    "' + 1) end table.sort(names) "
                    "return table.concat(names, ' ') end)()");
    }

    std::string root;
};

TEST_F(ForEachTest, FiltersByAttributes) {
    EXPECT_EQ(Found("search.IgnoredDirectories = true search.IgnoredHidden = true"), "a.txt b.xml");
    // The library lists the parent folder entry too.
    EXPECT_EQ(Found("search.RequiredDirectories = true search.IgnoredHidden = true"), ".. Levels Saves");
    EXPECT_EQ(Found("search.RequiredHidden = true search.IgnoredDirectories = true"), ".hidden");
    EXPECT_EQ(Found("search.IgnoredDirectories = true search.IgnoredHidden = true", "*.xml"), "b.xml");
}

TEST_F(ForEachTest, PropertiesReadBackWhatWasSet) {
    const char* keys[] = {"RequiredReadOnly",    "IgnoredReadOnly",    "RequiredHidden", "IgnoredHidden",
                          "RequiredDirectories", "IgnoredDirectories", "RequiredNone",   "IgnoredNone"};
    Ok("search = ForEach.Create('" + root + "*')");
    for (const std::string key : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Eval("search." + key), "false");
        Ok("search." + key + " = 1");
        EXPECT_EQ(Eval("search." + key), key.find("None") == std::string::npos ? "true" : "false");
        Ok("search." + key + " = nil");
        EXPECT_EQ(Eval("search." + key), "false");
    }
    // Setting and clearing a required attribute leaves none required: hidden entries come back.
    Ok("search.RequiredHidden = true search.RequiredHidden = false search.IgnoredDirectories = true");
    EXPECT_EQ(Eval("#search:Search()"), "3");
    EXPECT_EQ(Error("search.Recursive = true"), "test:1: Recursive is an invalid index");
    EXPECT_EQ(Error("return search.Recursive"), "test:1: Recursive is an invalid index");
}

TEST_F(ForEachTest, SearchesAccumulateAndMissingFoldersAddNothing) {
    Ok("search = ForEach.Create('" + root +
       "*.*') search.IgnoredDirectories = true search.IgnoredHidden = true");
    EXPECT_EQ(Eval("#search:Search()"), "2");
    EXPECT_EQ(Eval("(function() local t = search:Search() return #t .. ' ' .. tostring(t[1] == t[3]) end)()"),
              "4 true");
    Ok("missing = ForEach.Create('" + root + "Nowhere/*')");
    EXPECT_EQ(Eval("#missing:Search()"), "0");
    EXPECT_EQ(Eval("#missing:Search()"), "0");
}

} // namespace
