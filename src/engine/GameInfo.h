// What a game says about itself in its optional Content/Game.xml: its name, version, icon and
// whether the frame-rate line is drawn.
#pragma once
#include <string>

struct GameInfo {
    std::string name;    // empty: the engine's own name is shown
    std::string version; // empty: none given
    std::string icon;    // relative to the game folder; empty: no icon
    bool showFrameRate = true;
};

// The game's description at `path`. A missing file gives the defaults; a file that cannot be read
// or is malformed gives the defaults too, and `problem` names the file, the line and what is wrong
// (empty otherwise).
GameInfo LoadGameInfo(const std::string& path, std::string& problem);
