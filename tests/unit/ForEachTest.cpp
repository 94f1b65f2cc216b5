// Directory search from scripts: attribute filters, accumulation over searches, missing folders.
#include <allegro.h>

#include <algorithm>
#include <filesystem>

#include "ScriptFixture.h"
#include "files/ForEach.h"

namespace {

// Tests directory search in two ways: through scripts, against a small known folder, and directly,
// against the results of the library's own search. The script tests build a search object, set its
// attribute filters and compare the sorted names it returns. The direct tests run the engine and
// the library over the same generated files, patterns and filters and expect equal lists. A last
// test bounds the work of the wildcard matcher by counting its steps.
class ForEachTest : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // A folder with two files, a hidden file and two sub-folders.
        root = folder + "Search/";
        // Also creates the search folder itself, so it has to come before the files are written
        // there.
        std::filesystem::create_directories(root + "Levels");
        std::filesystem::create_directories(root + "Saves");
        WriteBytes(root + "a.txt", "a");
        WriteBytes(root + "b.xml", "b");
        WriteBytes(root + ".hidden", "h");
    }
    // Runs a search script on the pattern (as `search`) and returns the paths it ends with,
    // sorted and joined by spaces, folder part removed.
    std::string Found(const std::string& settings, const std::string& pattern = "*") {
        // Makes a new search object each time, so results do not carry over from one call to the
        // next. The path and pattern are pasted between single quotes and must not contain a quote
        // or a backslash.
        Ok("search = ForEach.Create('" + root + pattern + "') " + settings);
        // The script fails if a path does not begin with the folder as it was given, and sorts the
        // names because the order of a directory listing is not fixed.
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
    // The parent folder entry is listed too; Windows' own search (kept there) lists the folder itself
    // as well.
#ifdef _WIN32
    EXPECT_EQ(Found("search.RequiredDirectories = true search.IgnoredHidden = true"), ". .. Levels Saves");
#else
    EXPECT_EQ(Found("search.RequiredDirectories = true search.IgnoredHidden = true"), ".. Levels Saves");
#endif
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
        // Any script value except nil and false switches a property on, so 1 reads back as true.
        // The two None properties accept the assignment but still read false.
        EXPECT_EQ(Eval("search." + key), key.find("None") == std::string::npos ? "true" : "false");
        Ok("search." + key + " = nil");
        EXPECT_EQ(Eval("search." + key), "false");
    }
    // Setting and clearing a required attribute leaves none required: hidden entries come back.
    Ok("search.RequiredHidden = true search.RequiredHidden = false search.IgnoredDirectories = true");
    // The three are a.txt, b.xml and .hidden; had the cleared requirement stayed in force, only
    // .hidden would be listed.
    EXPECT_EQ(Eval("#search:Search()"), "3");
    EXPECT_EQ(Error("search.Recursive = true"), "test:1: Recursive is an invalid index");
    EXPECT_EQ(Error("return search.Recursive"), "test:1: Recursive is an invalid index");
}

TEST_F(ForEachTest, SearchesAccumulateAndMissingFoldersAddNothing) {
    Ok("search = ForEach.Create('" + root +
       "*.*') search.IgnoredDirectories = true search.IgnoredHidden = true");
    EXPECT_EQ(Eval("#search:Search()"), "2");
    // One search object keeps its earlier results and appends the new ones: two paths after the
    // first search, four after the second, with the third entry equal to the first.
    EXPECT_EQ(Eval("(function() local t = search:Search() return #t .. ' ' .. tostring(t[1] == t[3]) end)()"),
              "4 true");
    Ok("missing = ForEach.Create('" + root + "Nowhere/*')");
    EXPECT_EQ(Eval("#missing:Search()"), "0");
    // The second search shows that a missing folder adds nothing on repetition either.
    EXPECT_EQ(Eval("#missing:Search()"), "0");
}

// What the library's own search lists for `pattern`, sorted.
std::vector<std::string> LibraryFinds(const std::string& pattern, int required, int ignored) {
    std::vector<std::string> found;
    for_each_file_ex(
        pattern.c_str(), required, ignored,
        [](const char* path, int, void* list) {
            static_cast<std::vector<std::string>*>(list)->emplace_back(path);
            // Zero tells the library to go on; any other value would end the search at the first
            // file.
            return 0;
        },
        &found);
    std::sort(found.begin(), found.end());
    return found;
}

// Lists what the engine's search finds for the same arguments as LibraryFinds, also sorted, so
// that the two can be compared directly.
std::vector<std::string> EngineFinds(const std::string& pattern, int required, int ignored) {
    ForEach search(pattern);
    for (auto attribute : {ForEach::ReadOnly, ForEach::Hidden, ForEach::Directory}) {
        // The library's FA_ masks are tested with the engine's own attribute values, which works
        // only while both use the same bits. Bits other than these three are not passed on.
        search.SetRequired(attribute, (required & attribute) != 0);
        search.SetIgnored(attribute, (ignored & attribute) != 0);
    }
    search.Search();
    std::vector<std::string> found = search.Results();
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(ForEachTest, SearchesListWhatTheLibraryListsForEveryShortPattern) {
    // Every name of up to three of a, b, A and the dot, some with wildcard characters in them, a
    // hidden folder and a read-only file; every pattern of up to four of a, b, ?, * and the dot.
    const std::string names = "abA.";
    const std::string table = root + "Table/";
    std::filesystem::create_directories(table + ".dir");
    std::vector<std::string> files = {"a*b", "?a", "**", "b?"};
    // Adds 4 names of one character, 16 of two and 64 of three, 84 in all, to the four with
    // wildcard characters.
    for (char x : names) {
        files.push_back(std::string(1, x));
        for (char y : names) {
            files.push_back(std::string{x, y});
            for (char z : names)
                files.push_back(std::string{x, y, z});
        }
    }
    for (const std::string& name : files)
        if (name != "." && name != "..") WriteBytes(table + name, "x");
    // Gives the read-only filter a file to find. The file has to exist by now, because this call
    // throws on a missing path.
    std::filesystem::permissions(table + "ab", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    std::vector<std::string> patterns = {"", "*.*", "A*", "*A", "x*", "[a]", "a\\b"};
    const std::string letters = "ab?*.";
    std::vector<std::string> level = {""};
    // Each round appends every letter to each pattern of the round before, giving 5, 25, 125 and
    // 625 patterns. With the seven fixed ones that makes 787, each tried with four filters, so
    // 3148 comparisons.
    for (int length = 1; length <= 4; ++length) {
        std::vector<std::string> next;
        for (const std::string& stem : level)
            for (char c : letters)
                next.push_back(stem + c);
        // Copies the patterns before the next line moves them away to become the stems of the
        // following round.
        patterns.insert(patterns.end(), next.begin(), next.end());
        level = std::move(next);
    }
    const struct {
        int required, ignored;
    } filters[] = {{0, 0}, {0, FA_DIREC | FA_HIDDEN}, {FA_HIDDEN, 0}, {FA_RDONLY, FA_DIREC}};
    int compared = 0;
    for (const std::string& pattern : patterns)
        for (const auto& filter : filters) {
            const auto expected = LibraryFinds(table + pattern, filter.required, filter.ignored);
            // Stops at the first difference, since one wrong rule could fail for hundreds of
            // patterns.
            ASSERT_EQ(EngineFinds(table + pattern, filter.required, filter.ignored), expected)
                << "pattern '" << pattern << "', required " << filter.required << ", ignored "
                << filter.ignored;
            compared += expected.empty() ? 0 : 1;
        }
    // Two empty lists are equal as well, so a minimum number of non-empty results shows that the
    // comparison had something to compare.
    EXPECT_GT(compared, 1000) << "most patterns find something";
}

TEST_F(ForEachTest, MatchingTakesAtMostNameTimesPatternSteps) {
    const std::string name(40, 'a');
    const struct {
        std::string pattern;
        bool matches;
    } cases[] = {
        {"*a*a*a*a*a*a*a*a*a*a*b", false},
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a*b", false},
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a", true},
        {"*?*?*?*?*?*?*?*?*?*?*?*?*?*?b", false},
        {std::string(40, '?'), true},
        {std::string(41, '?'), false},
        {"a*", true},
        {"**a**", true},
    };
    for (const auto& c : cases) {
        std::size_t steps = 0;
        EXPECT_EQ(MatchWildcard(name, c.pattern, &steps), c.matches) << c.pattern;
        // The limit grows with the product of the two lengths, not exponentially with the number
        // of stars. For the 40-character name, the pattern of 41 question marks may take at most
        // 41 * 42 = 1722 steps. The added ones leave room for the end of each string.
        EXPECT_LE(steps, (name.size() + 1) * (c.pattern.size() + 1)) << c.pattern;
    }
    // Through a search: the library's own matcher takes seconds to refuse this name.
    WriteBytes(root + name, "x");
    EXPECT_EQ(EngineFinds(root + "*a*a*a*a*a*a*a*a*a*a*b", 0, 0).size(), 0u);
    // Without the closing b the same stars match, which shows that the file is there and that the
    // empty result above came from the matcher. The fixture's other entries have too few a's to be
    // listed.
    EXPECT_EQ(EngineFinds(root + "*a*a*a*a*a*a*a*a*a*a", 0, 0), std::vector<std::string>{root + name});
}

} // namespace
