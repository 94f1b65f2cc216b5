// The controls file (load and save) and the control set's ownership of replaced controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "core/Exception.h"
#include "input/Controls.h"

namespace fs = std::filesystem;

namespace {

// Checks how controls are loaded from and saved to an XML file, and how a control set treats a
// control that is replaced while in use. The file tests share one path: Write puts text there,
// LoadControls or SaveControls works on it, and the test then looks at the entries, the exact
// bytes from Read or the exception text from LoadError. SetUp gives each test an empty folder of
// its own, which TearDown removes. The control set test at the end works in memory only.
class ControlsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        folder =
            fs::temp_directory_path() / ("tovik-controls-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left a folder of the same name, and the
        // directory count after a save relies on starting empty.
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "Controls.xml").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    // Binary mode keeps line ends and odd bytes exactly as given. The temporary stream closes at
    // the end of the statement, so the text is on disk before anything loads it.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The exception's message and reason, or "no error".
    std::string LoadError() {
        try {
            LoadControls(path);
        } catch (const Exception& error) {
            return error.Message() + " | " + error.Reason();
        }
        return "no error";
    }

    fs::path folder;
    std::string path;
};

TEST_F(ControlsFile, LoadsControlsFromTheFirstControlElementOnAndTheLaterDuplicateWins) {
    Write("<?xml version=\"1.0\" ?>\n"
          "<Controls>\n"
          "  <Comment Name=\"Ignored\" />\n"
          "  <!-- a comment -->\n"
          "  <Control Name=\"Jump\" Type=\"0\" Button=\"75\" />\n"
          "  <Control Name=\"Left\" Type=\"1\" Button=\"-3\" />\n"
          "  <Control Name=\"Jump\" Type=\"1\" Button=\"2\" />\n"
          "</Controls>\n");
    const auto controls = LoadControls(path);
    // Three Control elements give two entries, because the second Jump (1, 2) replaces the first
    // (0, 75).
    ASSERT_EQ(controls->Entries().size(), 2u);
    EXPECT_EQ(controls->Find("Ignored"), nullptr);
    ASSERT_NE(controls->Find("Jump"), nullptr);
    EXPECT_EQ(controls->Find("Jump")->type, 1);
    EXPECT_EQ(controls->Find("Jump")->button, 2);
    EXPECT_EQ(controls->Find("Left")->type, 1);
    EXPECT_EQ(controls->Find("Left")->button, -3);
}

TEST_F(ControlsFile, LoadsWithoutADeclarationAndARootWithoutControlsIsEmpty) {
    Write("<Controls><Other Name=\"x\" Type=\"0\" Button=\"1\"/></Controls>");
    // Other carries all three attributes and is still skipped, since no Control element came
    // before it; finding no controls at all is not an error.
    EXPECT_TRUE(LoadControls(path)->Entries().empty());
}

TEST_F(ControlsFile, MalformedFilesFailWithTheirMessages) {
    const std::string inPath = path;
    // Element names matter only up to the first Control. After it each element is read as a
    // control whatever it is called, so Stray fails for a missing Name, or for a missing Type once
    // it has a Name. Text that isn't well-formed XML gives the same error as a file that can't be
    // opened.
    const struct {
        const char* text;
        std::string error;
    } cases[] = {
        {"<Root><Control Name=\"a\" Type=\"0\" Button=\"1\"/></Root>",
         inPath + " is missing the root element. | Syntax error?"},
        {"<!--Controls--><Controls/>", inPath + " is missing the root element. | Syntax error?"},
        {"<Controls><Control Name=\"a\" Type=\"0\" Button=\"1\"/><Stray/></Controls>",
         inPath + " is missing the attribute `Name'. | Syntax error?"},
        {"<Controls><Control Name=\"a\" Type=\"0\" Button=\"1\"/><Stray Name=\"b\" Button=\"1\"/></Controls>",
         "Failed to read `Type' attribute. | Syntax error?"},
        {"<Controls><Control Name=\"a\" Type=\"x\" Button=\"1\"/></Controls>",
         "Failed to read `Type' attribute. | Syntax error?"},
        {"<Controls><Control Name=\"a\" Type=\"0\"/></Controls>",
         "Failed to read `Button' attribute. | Syntax error?"},
        {"<Controls><Control Name=\"a\" Type=\"0\" Button=\"left\"/></Controls>",
         "Failed to read `Button' attribute. | Syntax error?"},
        {"<Controls><Control Name=\"a\"",
         inPath + " couldn't be loaded. | Invalid permissions? Missing file?"},
        // Ends inside a UTF-8 character after a declaration: the parser must not read past the end.
        {"<?xml version=\"1.0\" ?><s>\xE1",
         inPath + " couldn't be loaded. | Invalid permissions? Missing file?"},
        {"<?xml version=\"1.0\" ?>\n<Controls>\n    <Control Name=\"Caf\xC3",
         inPath + " couldn't be loaded. | Invalid permissions? Missing file?"},
        {"<?xml version=\"1.0\" ?>\n<Controls>\n    <Control Name=\"Caf\xE1",
         inPath + " couldn't be loaded. | Invalid permissions? Missing file?"},
    };
    for (const auto& entry : cases) {
        Write(entry.text);
        EXPECT_EQ(LoadError(), entry.error) << entry.text;
    }
    // Nesting deep enough to exhaust the stack of a recursive parser, even when hidden behind
    // quoted attribute values that look like closing tags.
    std::string deep = "<Controls>";
    // Each level is 10 bytes, so this makes about 380 KB of elements that are never closed. A
    // check that counts a plain \"/>\" as a closing tag would be fooled by the quoted one and see
    // no depth at all.
    for (int i = 0; i < 38000; ++i)
        deep += "<a x=\"/>\">";
    Write(deep);
    EXPECT_EQ(LoadError(), inPath + " couldn't be loaded. | Invalid permissions? Missing file?");
    // With the file gone, the message is the same as for malformed content.
    fs::remove(path);
    EXPECT_EQ(LoadError(), inPath + " couldn't be loaded. | Invalid permissions? Missing file?");
}

TEST_F(ControlsFile, NamesThatAreNotUtf8LoadAgainAfterASave) {
    // Without a declaration the bytes load as they are; the saved file has one and is read as UTF-8.
    Write("<Controls><Control Name=\"\xE9t\xE9\" Type=\"0\" Button=\"1\"/>"
          "<Control Name=\"Caf\xC3\xA9\" Type=\"0\" Button=\"2\"/>"
          "<Control Name=\"\xE1\" Type=\"0\" Button=\"3\"/></Controls>");
    const auto loaded = LoadControls(path);
    ASSERT_NE(loaded->Find("\xE9t\xE9"), nullptr);
    // Saving has to convert names that aren't valid UTF-8, because the declaration it writes makes
    // the next load read the file as UTF-8. Each such byte is taken as one character: E9 becomes
    // C3 A9, and E1 becomes C3 A1.
    SaveControls(*loaded, path);
    const auto reloaded = LoadControls(path);
    // All three names must still be distinct after the conversion, or one entry would have
    // replaced another.
    EXPECT_EQ(reloaded->Entries().size(), 3u);
    ASSERT_NE(reloaded->Find("\xC3\xA9t\xC3\xA9"), nullptr); // the same characters, in UTF-8
    EXPECT_EQ(reloaded->Find("\xC3\xA9t\xC3\xA9")->button, 1);
    ASSERT_NE(reloaded->Find("Caf\xC3\xA9"), nullptr); // valid UTF-8 stays as it was
    EXPECT_EQ(reloaded->Find("Caf\xC3\xA9")->button, 2);
    ASSERT_NE(reloaded->Find("\xC3\xA1"), nullptr);
}

TEST_F(ControlsFile, SavesInAscendingByteOrderOfNames) {
    Write("<Controls>"
          "<Control Name=\"b\" Type=\"0\" Button=\"2\"/>"
          "<Control Name=\"ab\" Type=\"1\" Button=\"-4\"/>"
          "<Control Name=\"\xC3\xA9\" Type=\"0\" Button=\"5\"/>"
          "<Control Name=\"a\" Type=\"0\" Button=\"1\"/>"
          "<Control Name=\"B &amp; C\" Type=\"1\" Button=\"3\"/>"
          "<Control Name=\"b\" Type=\"0\" Button=\"9\"/>"
          "</Controls>");
    SaveControls(*LoadControls(path), path);
    // Names compare as unsigned bytes: B (0x42) sorts before a (0x61), a before its extension ab,
    // and the name starting with 0xC3 after all ASCII ones. The duplicate b is written once, with
    // its later button 9, and the ampersand is escaped again.
    EXPECT_EQ(Read(), "<?xml version=\"1.0\" ?>\n"
                      "<Controls>\n"
                      "    <Control Name=\"B &amp; C\" Type=\"1\" Button=\"3\" />\n"
                      "    <Control Name=\"a\" Type=\"0\" Button=\"1\" />\n"
                      "    <Control Name=\"ab\" Type=\"1\" Button=\"-4\" />\n"
                      "    <Control Name=\"b\" Type=\"0\" Button=\"9\" />\n"
                      "    <Control Name=\"\xC3\xA9\" Type=\"0\" Button=\"5\" />\n"
                      "</Controls>\n");
    const auto reloaded = LoadControls(path);
    EXPECT_EQ(reloaded->Entries().size(), 5u);
    EXPECT_EQ(reloaded->Find("B & C")->button, 3);
    // Only Controls.xml itself may be in the folder, so the expected count is 1.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no temporary file left";
}

TEST_F(ControlsFile, AnEmptySetSavesTheDeclarationAndAnEmptyRoot) {
    SaveControls(Controls(), path);
    // Without controls the root is written as a single self-closing element, which must load again
    // as an empty set.
    EXPECT_EQ(Read(), "<?xml version=\"1.0\" ?>\n<Controls />\n");
    EXPECT_TRUE(LoadControls(path)->Entries().empty());
}

TEST_F(ControlsFile, AFailedSaveIsReported) {
    Controls controls;
    controls.Set("b", {1, 2});

    // A target that is not a regular file: nothing can be written.
    fs::create_directory(path);
    try {
        SaveControls(controls, path);
        FAIL() << "the save went through";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), path + " couldn't be written.");
        EXPECT_EQ(error.Reason(), "Out of disk space? Invalid permissions?");
    }
    // The failed save must neither replace the directory with a file nor leave one inside it.
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(fs::is_empty(path));

    // Here the parent folder doesn't exist; saving reports that instead of creating it.
    const std::string nowhere = (folder / "missing" / "Controls.xml").string();
    EXPECT_THROW(SaveControls(controls, nowhere), Exception);
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST(ControlSet, AReplacedControlStaysValidWhileItIsHeld) {
    Controls controls;
    controls.Set("Jump", {0, 75});
    Control* old = controls.Find("Jump");
    // The count of holders is what keeps this control alive once Set replaces it; without it, old
    // could dangle after the next call.
    ++old->holders.count;
    controls.Set("Jump", {1, 3});
    Control* stored = controls.Find("Jump");
    // Set stores a new object rather than overwriting the old one in place, so a holder goes on
    // seeing the values it had.
    ASSERT_NE(old, stored);
    EXPECT_EQ(old->button, 75); // still readable (sanitizers catch a dangling one)
    old->button = 76;           // and writable, without reaching the set
    EXPECT_EQ(stored->type, 1);
    EXPECT_EQ(stored->button, 3);
    EXPECT_EQ(controls.Entries().size(), 1u);
    // Holders belong to one object, not to its values: old has a count of 1 here, while the copy
    // starts at 0.
    const Control copy = *old;
    EXPECT_EQ(copy.holders.count, 0u) << "a copy is not held";
    // Let go of, it is freed by a later Set (sanitizers catch a leak or a double free).
    --old->holders.count;
    // Dropping the count frees nothing by itself, so later calls to Set have to do it; old must
    // not be used from here on. Twenty replacements also exercise the release of controls nobody
    // holds.
    for (int i = 0; i < 20; ++i)
        controls.Set("Jump", {0, i});
}

} // namespace
