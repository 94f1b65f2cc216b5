// Error types, logs and the game timer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "TempFolder.h"
#include "core/Exception.h"
#include "core/GameTimer.h"
#include "core/Loggy.h"

namespace {

// what() is the message, a newline and the reason, so "A" and "B" give "A\nB". With no reason
// passed, "none" is stored and shows up in what() as well.
TEST(Exception, CarriesMessageReasonAndDescription) {
    const Exception withReason("A", "B");
    EXPECT_EQ(withReason.Message(), "A");
    EXPECT_EQ(withReason.Reason(), "B");
    EXPECT_STREQ(withReason.what(), "A\nB");
    EXPECT_EQ(Exception("A").Reason(), "none");
    EXPECT_STREQ(Exception("A").what(), "A\nnone");
}

// The handler names only the base class, so code that catches Exception also stops a
// DeadlyException. This needs public inheritance; without it the throw would pass the handler by.
TEST(Exception, DeadlyIsCaughtAsException) {
    try {
        throw DeadlyException("stderr refused to be rerouted!", "Invalid write permissions?");
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "stderr refused to be rerouted!");
        return;
    }
    FAIL() << "not caught";
}

class LoggyTest : public ::testing::Test {
  protected:
    TempFolder temp;
    // Members are initialised in declaration order, so temp must stay above base, which reads its
    // path. Names are appended with no separator, so the path has to end in one.
    const std::string base = temp.path;
};

TEST_F(LoggyTest, WritesVerbatimByIndexAndName) {
    // The Loggy constructor does not create this folder; without it, it throws, as
    // MissingLogsFolderIsDeadly checks.
    std::filesystem::create_directory(base + "Logs");
    {
        // The inner block destroys the Loggy before the Script, stderr and Tovik logs are read;
        // only Debug is read while still open.
        Loggy loggy(base);
        // Open returns the index that Write takes, counting from 0 in opening order, and puts its
        // second argument at the top of the file.
        EXPECT_EQ(loggy.Open("Tovik", "banner\n---\n"), 0);
        EXPECT_EQ(loggy.Open("Debug", "Debug Logging File\n---\n"), 1);
        EXPECT_EQ(loggy.Open("Script", "Script Logging File\n---\n"), 2);
        EXPECT_TRUE(loggy.WriteNamed("one ", "Script"));
        // Used as a printf format, this text would fetch arguments nobody passed, so it must go
        // out as plain text. No newline is added between writes either: it continues the line
        // begun by "one ".
        EXPECT_TRUE(loggy.WriteNamed("line %d %s\n", "Script"));
        EXPECT_TRUE(loggy.Write("by index\n", 1));
        EXPECT_TRUE(loggy.WriteNamed("by name\n", "Debug"));
        // Writes nowhere else when there is no such log.
        EXPECT_FALSE(loggy.Write("lost", 3));
        // Indexes 0 to 2 are open here, so 3 is the first past the end and -1 lies just below the
        // range.
        EXPECT_FALSE(loggy.Write("lost", -1));
        EXPECT_FALSE(loggy.WriteNamed("lost", "Nope"));
        // Flushed after every write: readable while still open.
        EXPECT_EQ(ReadText(base + "Logs/Debug.log"), "Debug Logging File\n---\nby index\nby name\n");
        // Rerouting works on the C stream itself, so code that knows nothing of Loggy still ends
        // up in stderr.log.
        std::fputs("to stderr\n", stderr);
        std::fflush(stderr);
    }
    EXPECT_EQ(ReadText(base + "Logs/Script.log"), "Script Logging File\n---\none line %d %s\n");
    EXPECT_EQ(ReadText(base + "Logs/stderr.log"), "to stderr\n");
    EXPECT_EQ(ReadText(base + "Logs/Tovik.log"), "banner\n---\n");
    EXPECT_FALSE(std::filesystem::exists(base + "Logs/Nope.log"));
}

#ifndef _WIN32
TEST_F(LoggyTest, StandardErrorReachesItsFileBeforeAProcessIsKilled) {
    // The last words of a process that cannot flush: killed right after writing them.
    std::filesystem::create_directory(base + "Logs");
    // The child reroutes its own stderr and dies; the parent's stream stays as it was, and the
    // parent lives to read the file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Loggy loggy(base);
        std::fputs("last words, ", stderr);
        std::fprintf(stderr, "then killed\n");
        ::kill(::getpid(), SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that reached _exit(0) would have exited normally and fail here, so this proves that
    // no orderly shutdown wrote the text out.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadText(base + "Logs/stderr.log"), "last words, then killed\n");
}
#endif

TEST_F(LoggyTest, MissingLogsFolderIsDeadly) {
    try {
        Loggy loggy(base);
        FAIL() << "no exception";
    } catch (const DeadlyException& error) {
        EXPECT_EQ(error.Message(), "stderr refused to be rerouted!");
        EXPECT_EQ(error.Reason(), "Invalid write permissions?");
    }
}

TEST_F(LoggyTest, UnopenableLogIsDeadly) {
    std::filesystem::create_directory(base + "Logs");
    // Opening a folder for writing fails even for a user whom file permissions do not stop.
    std::filesystem::create_directory(base + "Logs/Tovik.log"); // a folder where the file should be
    Loggy loggy(base);
    try {
        loggy.Open("Tovik", "");
        FAIL() << "no exception";
    } catch (const DeadlyException& error) {
        EXPECT_EQ(error.Message(), base + "Logs/Tovik.log could not be opened.");
        EXPECT_EQ(error.Reason(), "Out of memory? Invalid write permissions?");
    }
}

// Advance(now) adds the ticks that fell due, up to the cap, and returns the next deadline; Take
// uses up one waiting tick and returns false when there is none.
TEST(GameTimer, TicksFallDueEveryPeriodAndAtMostThreeWait) {
    // A clock of the test's own: times are offsets from an arbitrary start.
    const gametimer::Ticker::TimePoint start{std::chrono::hours(1)};
    const auto at = [&](int milliseconds) { return start + std::chrono::milliseconds(milliseconds); };
    gametimer::Ticker ticker(start);
    EXPECT_EQ(ticker.Advance(at(14)), at(15)) << "nothing before the first period";
    EXPECT_FALSE(ticker.Take());
    EXPECT_EQ(ticker.Advance(at(15)), at(30));
    EXPECT_EQ(ticker.Pending(), 1);
    // A frame of 100 ms: six ticks fall due, only three wait; the next deadline stays on the grid.
    EXPECT_EQ(ticker.Advance(at(115)), at(120));
    // Deadlines 30, 45, 60, 75, 90 and 105 have passed. The ticks beyond the cap are dropped, not
    // postponed, so a fourth Take finds nothing.
    EXPECT_EQ(ticker.Pending(), gametimer::maximumPendingTicks);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ticker.Take());
    EXPECT_FALSE(ticker.Take()) << "the next pass waits for a fresh tick";
    EXPECT_EQ(ticker.Advance(at(119)), at(120));
    EXPECT_EQ(ticker.Pending(), 0);
    EXPECT_EQ(ticker.Advance(at(121)), at(135));
    EXPECT_EQ(ticker.Pending(), 1);
    // Late calls do not drift: after an hour of them the deadlines are still multiples of 15 ms.
    for (int ms = 122; ms < 3'600'000; ms += 37)
        ticker.Advance(at(ms));
    // 3,600,000 is 240,000 periods of 15 ms, and a deadline met exactly counts as due, so the next
    // is one period later. Counting from the time of each call instead would have left the grid.
    EXPECT_EQ(ticker.Advance(at(3'600'000)), at(3'600'015));
}

} // namespace

#ifndef _WIN32
#include <sys/stat.h>

#include "core/RegularFile.h"

namespace {

TEST(RegularFile, ReadsRegularFilesWithinTheCapAndRefusesEverythingElse) {
    TempFolder folder;
    WriteBytes(folder / "a.bin", "abc");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "dir");
    std::filesystem::create_symlink(folder / "a.bin", folder / "link");

    core::Buffer bytes;
    std::string why;
    // The cap is inclusive: three bytes pass with a cap of 3 and are refused with 2.
    ASSERT_TRUE(core::ReadRegularFile(folder / "a.bin", 3, bytes, why));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
    EXPECT_TRUE(core::ReadRegularFile(folder / "link", 3, bytes, why)); // a link to a file is the file
    EXPECT_FALSE(core::ReadRegularFile(folder / "a.bin", 2, bytes, why));
    EXPECT_EQ(why, "larger than 2 bytes");

    // A FIFO with no writer would block a plain open for ever: refused at once instead.
    const struct {
        const char* name;
        const char* why;
    } refused[] = {
        {"pipe", "not a regular file"}, {"dir", "not a regular file"}, {"/dev/zero", "not a regular file"}};
    for (const auto& c : refused) {
        // Names starting with a slash are used as they are; the others are looked up in the
        // temporary folder.
        const std::string path = c.name[0] == '/' ? c.name : folder / c.name;
        EXPECT_FALSE(core::IsRegularFile(path)) << c.name;
        EXPECT_EQ(core::OpenRegularFile(path), nullptr) << c.name;
        // /dev/zero never reaches an end, so the kind of file has to be checked, not just its
        // length.
        EXPECT_FALSE(core::ReadRegularFile(path, 100, bytes, why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
    EXPECT_FALSE(core::ReadRegularFile(folder / "missing", 100, bytes, why));
    EXPECT_FALSE(core::IsRegularFile(folder / "missing"));
}

} // namespace
#endif
