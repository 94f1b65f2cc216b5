// The game's description file: what each attribute gives, and that a broken file is named with its
// line and leaves the defaults.
#include <gtest/gtest.h>

#include <fstream>

#include "TempFolder.h"
#include "engine/GameInfo.h"

namespace {

// One row of the table below: the file to write and what loading it must give. The name becomes
// the end of the generated test's name, so it must be unique and free of spaces and punctuation.
struct InfoCase {
    const char* name;
    const char* text; // nullptr: no file at all
    GameInfo expected;
    const char* problem; // a part of the problem text, "" for none
};

class GameInfoFile : public ::testing::TestWithParam<InfoCase> {};

TEST_P(GameInfoFile, GivesItsAttributesOrTheDefaults) {
    const InfoCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.path + "Game.xml";
    // A null text leaves the folder without a file, which is no error, while an empty text makes
    // an empty file, which is one. The stream is a temporary, so it is closed and flushed before
    // the load reads the file.
    if (c.text) std::ofstream(path, std::ios::binary) << c.text;
    // Filled beforehand, so the rows without a problem also prove that the load clears the text.
    std::string problem = "left over";
    const GameInfo info = LoadGameInfo(path, problem);
    EXPECT_EQ(info.name, c.expected.name);
    EXPECT_EQ(info.version, c.expected.version);
    EXPECT_EQ(info.icon, c.expected.icon);
    EXPECT_EQ(info.showFrameRate, c.expected.showFrameRate);
    if (*c.problem) {
        // The path and the expected part are looked for separately, so the wording between them
        // may change.
        EXPECT_NE(problem.find(path), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    } else {
        EXPECT_EQ(problem, "");
    }
}

// The expected defaults come from GameInfo's own initialisers and need no change here when those
// do.
const GameInfo defaults{};

INSTANTIATE_TEST_SUITE_P(
    Cases, GameInfoFile,
    ::testing::Values(
        InfoCase{"NoFile", nullptr, defaults, ""},
        InfoCase{
            "Everything",
            "<?xml version=\"1.0\"?>\n<Game Name=\"Glow Berry\" Version=\"1.2\" Icon=\"Content/Icon.png\" "
            "ShowFrameRate=\"false\"/>\n",
            {"Glow Berry", "1.2", "Content/Icon.png", false},
            ""},
        InfoCase{"NameOnly", "<Game Name=\"Mole\"/>", {"Mole", "", "", true}, ""},
        InfoCase{"EmptyElement", "<Game></Game>", defaults, ""},
        InfoCase{"MismatchedOnLineThree", "<Game Name=\"x\">\n<a>\n</b>\n</Game>\n", defaults,
                 "line 3: Error reading end tag;"},
        InfoCase{"WrongRoot", "\n<Controls/>", defaults, "line 2: the element is <Controls>, not <Game>"},
        InfoCase{"Empty", "", defaults, "line 1: Error document empty;"},
        InfoCase{"FrameRateNotABoolean", "<Game Name=\"x\" ShowFrameRate=\"no\"/>", defaults,
                 "not true or false"},
        InfoCase{"UnknownAttributeKeepsTheRest",
                 "<Game Name=\"x\" ShowFramerate=\"false\"/>",
                 {"x", "", "", true},
                 "unknown attribute ShowFramerate"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameInfoNesting, RefusesDeepNestingBeforeParsing) {
    TempFolder folder;
    const std::string path = folder.path + "Game.xml";
    std::string text = "<Game>";
    // The elements are also left unclosed, so the text expected below shows that the depth is
    // reported rather than the missing end tags.
    for (int i = 0; i < 100000; ++i)
        text += "<a>";
    std::ofstream(path, std::ios::binary) << text;
    std::string problem;
    const GameInfo info = LoadGameInfo(path, problem);
    EXPECT_TRUE(info.showFrameRate);
    EXPECT_NE(problem.find("nest more than"), std::string::npos) << problem;
}

} // namespace
