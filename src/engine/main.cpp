// The entry function: start the engine, run the frame loop, report how it ended.
#include <allegro.h>

#include <cstdio>
#include <memory>

#include "core/Exception.h"
#include "core/Platform.h"
#include "engine/Game.h"

namespace {
// Writes how a stage of the run failed to the engine log, and the same entry to the standard
// output (where a game maker looks first) with the traceback of a failed script call; returns
// the exit code.
int LogFailure(Game& game, const std::string& heading, const std::exception& error) {
    std::string entry;
    std::string traceback;
    if (const auto* engineError = dynamic_cast<const Exception*>(&error)) {
        entry = heading + engineError->Message() + " (" + engineError->Reason() + ")\n";
        traceback = engineError->Traceback();
    } else {
        entry = error.what();
    }
    game.Log(entry);
    std::fwrite(entry.data(), 1, entry.size(), stdout);
    if (!traceback.empty()) std::printf("%s\n", traceback.c_str());
    std::fflush(stdout);
    return 1;
}

// Set when the start failed after the library had started (see main).
bool startFailed = false;

// Runs the game from start to end; returns the exit code once the game is torn down.
int RunGame(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    auto game = std::make_unique<Game>(std::move(arguments));

    try {
        game->Initialize();
    } catch (const DeadlyException& error) {
        // Only a library that started has a graphics mode to leave; asking one that failed to
        // start (no display, say) reads its missing system driver and crashes.
        if (system_driver) set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        if (core::MessageBoxAllowed()) {
            allegro_message("Tovik could not be initialized!\nReason: %s [%s]", error.Message().c_str(),
                            error.Reason().c_str());
        } else {
            // Standard output: the failure may be that the error stream could not be rerouted,
            // which leaves it closed.
            std::printf("Tovik could not be initialized!\nReason: %s [%s]\n", error.Message().c_str(),
                        error.Reason().c_str());
        }
        // Torn down like any run, but the options must not be saved after a failed one.
        game->DiscardOptions();
        return -1;
    } catch (const std::exception& error) {
        game->Fail();
        startFailed = true;
        return LogFailure(*game, "Couldn't initialize game.\n", error);
    }
    game->Log("Game initialized.\nRunning game...\n");

    try {
        game->Run();
    } catch (const std::exception& error) {
        game->Fail();
        return LogFailure(*game, "Couldn't run game.\n", error);
    }
    game->Log("Game finished.\n");
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    const int code = RunGame(argc, argv);
    // After a failed start the library's window thread may still be busy with the new window, and
    // under Wine a process ended beneath it is now and then killed (exit 137) instead: the library
    // is stopped first. After a run it is not: there, under Wine, its exit can wait for good.
    if (startFailed) allegro_exit();
    return core::FinishProcess(code);
}
END_OF_MAIN()
