// The entry function: start the engine, run the frame loop, report how it ended.
#include <allegro.h>

#include "core/Exception.h"
#include "core/Game.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    // Not torn down on the failure returns: the options must not be saved after a failed run.
    auto* game = new Game(std::move(arguments));

    try {
        game->Initialize();
    } catch (const DeadlyException& error) {
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        allegro_message("Tovik could not be initialized!\nReason: %s [%s]", error.Message().c_str(),
                        error.Reason().c_str());
        return -1;
    } catch (const Exception& error) {
        game->Log("Couldn't initialize game.\n" + error.Message() + " (" + error.Reason() + ")\n");
        return 1;
    } catch (const std::exception& error) {
        game->Log(error.what());
        return 1;
    }
    game->Log("Game initialized.\nRunning game...\n");

    try {
        game->Run();
    } catch (const Exception& error) {
        game->Log("Couldn't run game.\n" + error.Message() + " (" + error.Reason() + ")\n");
        return 1;
    } catch (const std::exception& error) {
        game->Log(error.what());
        return 1;
    }
    game->Log("Game finished.\n");
    delete game;
    return 0;
}
END_OF_MAIN()
