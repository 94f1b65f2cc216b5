// The one atomic save, seen through both formats that use it (state files and the controls
// file): what the path names is replaced only when it is a regular file (or a link to one), no
// other file is touched, and a failure that shows only when the file is flushed keeps the target.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif
#include <filesystem>
#include <functional>
#include <vector>

#include "TempFolder.h"
#include "core/Exception.h"
#include "input/Controls.h"
#include "state/Serializer.h"
#include "state/State.h"

namespace fs = std::filesystem;

namespace {

struct Format {
    const char* name;
    std::function<void(const std::string&)> save; // saves the value 7 under "k"
    std::function<int(const std::string&)> load;  // reads "k" back
};

const std::vector<Format>& Formats() {
    static const std::vector<Format> formats = {
        {"state",
         [](const std::string& path) {
             auto state = State::CreateWithEngineSerializers();
             auto node = state->MakeNode("Number");
             static_cast<NumberState&>(*node).value = 7;
             state->SetChild("k", std::move(node));
             state->SaveToFile(path);
         },
         [](const std::string& path) {
             auto state = State::CreateWithEngineSerializers();
             state->LoadFromFile(path);
             return static_cast<int>(dynamic_cast<NumberState&>(*state->GetChild("k")).value);
         }},
        {"controls",
         [](const std::string& path) {
             Controls controls;
             controls.Set("k", {0, 7});
             SaveControls(controls, path);
         },
         [](const std::string& path) { return LoadControls(path)->Find("k")->button; }},
    };
    return formats;
}

#ifndef _WIN32
void ExpectSaveError(const Format& format, const std::string& path) {
    try {
        format.save(path);
        ADD_FAILURE() << "the save went through";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), path + " couldn't be written.");
    }
}

TEST(AtomicSave, AFifoIsRefusedAndLeftAsItIs) {
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.name);
        TempFolder folder;
        const std::string path = folder / "pipe";
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        ExpectSaveError(format, path); // would block for ever if it were opened for writing
        EXPECT_TRUE(fs::is_fifo(path));
        EXPECT_EQ(folder.FileCount(), 1u);
        // A link to it is refused the same way.
        fs::create_symlink(path, folder / "link");
        ExpectSaveError(format, folder / "link");
        EXPECT_TRUE(fs::is_fifo(path));
    }
}

TEST(AtomicSave, ALinkKeepsPointingAtTheReplacedFile) {
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.name);
        TempFolder folder;
        fs::create_directory(folder / "real");
        WriteBytes(folder / "real/file", "old");
        fs::create_symlink("real/file", folder / "link");
        format.save(folder / "link");
        EXPECT_TRUE(fs::is_symlink(folder / "link"));
        EXPECT_EQ(format.load(folder / "real/file"), 7);
        EXPECT_EQ(folder.FileCount(), 2u);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), fs::directory_iterator()), 1);
    }
}
#endif

TEST(AtomicSave, AFileNamedLikeATemporaryOneIsNotTouched) {
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.name);
        TempFolder folder;
        const std::string path = folder / "Save";
        WriteBytes(path + ".tmp", "unrelated");
        fs::create_directory(path + ".tmp1");
        format.save(path);
        format.save(path); // over an existing file as well
        EXPECT_EQ(format.load(path), 7);
        EXPECT_EQ(ReadBytes(path + ".tmp"), "unrelated");
        EXPECT_TRUE(fs::is_directory(path + ".tmp1"));
        EXPECT_EQ(folder.FileCount(), 3u);
    }
}

#ifndef _WIN32
TEST(AtomicSave, AFailureThatShowsOnlyAtTheFlushKeepsTheTarget) {
    // A file size limit lets every write into the C library's buffer succeed; the flush fails.
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.name);
        TempFolder folder;
        const std::string path = folder / "Save";
        WriteBytes(path, "previous");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4, 4};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
            try {
                format.save(path);
            } catch (const Exception& error) {
                _exit(error.Message() == path + " couldn't be written." ? 0 : 2);
            }
            _exit(1); // the save was reported as a success
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported as saved, 2: another error, 3: no limit";
        EXPECT_EQ(ReadBytes(path), "previous");
        EXPECT_EQ(folder.FileCount(), 1u) << "the temporary file is removed";
    }
}
#endif

} // namespace
