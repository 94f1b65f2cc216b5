// Every loader given a FIFO or a device where a file belongs: it fails at once with its open error,
// instead of waiting for a writer or reading without end.
// FIFOs and devices are POSIX files: Windows has neither.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ScriptFixture.h"
#include "core/Exception.h"
#include "graphics/Font.h"
#include "input/Controls.h"
#include "input/Replay.h"
#include "state/State.h"
#include "world/Map.h"
#include "world/TileSheet.h"

namespace {

// Runs `load`; should it still be waiting after a long grace, a watchdog opens the FIFO for
// writing and closes it, which ends any blocked open or read. Returns whether it had to.
bool BlockedOn(const std::string& fifo, const std::function<void()>& load) {
    std::mutex mutex;
    std::condition_variable done;
    bool returned = false, rescued = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (done.wait_for(lock, std::chrono::seconds(30), [&] { return returned; })) return;
        rescued = true;
        lock.unlock();
        // Unblocks a reader stuck in open (it sees end of file) or in a read of an empty pipe.
        for (int i = 0; i < 100 && !returned; ++i) {
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    load();
    {
        std::lock_guard lock(mutex);
        returned = true;
    }
    done.notify_all();
    watchdog.join();
    return rescued;
}

class SpecialFiles : public ScriptFixture {};

TEST_F(SpecialFiles, EveryLoaderRefusesFifosAndDevicesAtOnce) {
    const std::string fifo = folder + "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::function<void(const std::string&)> load;
        std::string error; // the start of the error, after the path where it begins with it
    } loaders[] = {
        {"map", [](const std::string& path) { Map::Load(path); }, " couldn't be opened."},
        {"tile sheet", [](const std::string& path) { TileSheet::Load(path); }, " couldn't be opened."},
        {"state", [](const std::string& path) { State::CreateWithEngineSerializers()->LoadFromFile(path); },
         " couldn't be opened."},
        {"controls", [](const std::string& path) { LoadControls(path); }, " couldn't be loaded."},
        {"recording", [](const std::string& path) { Player player(path); }, " couldn't be opened."},
    };
    for (const std::string& path : {fifo, std::string("/dev/zero")})
        for (const auto& loader : loaders) {
            std::string message;
            const bool blocked = BlockedOn(fifo, [&] {
                try {
                    loader.load(path);
                    message = "loaded";
                } catch (const Exception& error) {
                    message = error.Message();
                }
            });
            EXPECT_FALSE(blocked) << loader.name << " waited on " << path;
            EXPECT_NE(message.find(path + loader.error), std::string::npos) << loader.name << ": " << message;
        }

    // Scripts: stage, object and screen scripts all load through the same loader.
    Ok("Tovik = {} Utilities = {} "
       "function Utilities.DuplicateGlobalTable() local t = {} for k, v in pairs(_G) do t[k] = v end return "
       "t end");
    for (const std::string& code :
         {"Stage.Create(State.Create(), '" + fifo + "')",
          std::string("Stage.Create(State.Create(), '/dev/zero')"),
          "Game.Screeny:Register('Piped', '" + fifo + "') Game.Screeny:Add('Piped')"}) {
        std::string message;
        EXPECT_FALSE(BlockedOn(fifo, [&] { message = Error(code); })) << code;
        EXPECT_NE(message.find(": not a regular file"), std::string::npos) << code << ": " << message;
        EXPECT_NE(message.find("cannot open "), std::string::npos) << code << ": " << message;
    }
}

TEST_F(SpecialFiles, FontFilesOfEveryKindAreReadAsRegularFilesOnly) {
    // The library's own font formats (.fnt, .dat, .txt) included, and the files a font list names.
    std::vector<std::string> fifos;
    for (const char* name : {"pipe.fnt", "pipe.dat", "pipe.txt", "pipe.pcx"}) {
        fifos.push_back(folder + name);
        ASSERT_EQ(::mkfifo(fifos.back().c_str(), 0600), 0);
    }
    const std::string endless = folder + "zero.fnt", list = folder + "list.txt";
    ASSERT_EQ(::symlink("/dev/zero", endless.c_str()), 0);
    {
        std::ofstream out(list);
        out << "pipe.fnt 32\n";
    }
    std::vector<std::pair<std::string, std::string>> cases; // the path loaded, the FIFO it may wait on
    for (const std::string& fifo : fifos)
        cases.emplace_back(fifo, fifo);
    cases.emplace_back(endless, fifos[0]);
    cases.emplace_back(list, fifos[0]);
    for (const auto& [path, fifo] : cases) {
        std::string message;
        const bool blocked = BlockedOn(fifo, [&] {
            try {
                Font font(path);
                message = "loaded";
            } catch (const Exception& error) {
                message = error.Message();
            }
        });
        EXPECT_FALSE(blocked) << "waited on " << path;
        EXPECT_EQ(message, path + " could not be loaded.");
    }
}

} // namespace

#endif
