// How the player chooses the window's scale and full screen: the command line first, then the
// game's options file, then a 640 x 480 window.
#pragma once
#include <string>
#include <vector>

#include "graphics/Display.h"

class STable;

inline constexpr int largestWindowScale = 16;

// Reads "--scale N" (or "--scale=N") and "--fullscreen" from the arguments, and the options'
// "WindowScale" (a number) and "FullScreen" (a boolean) for what the command line leaves
// unsaid. Throws Exception naming the value and where it came from (`optionsPath` for the
// options) when a scale is not a whole number from 1 to largestWindowScale or an option has the
// wrong type. Arguments after "--scale" are taken as its value even when they look like options.
DisplayChoice ReadDisplayChoice(const std::vector<std::string>& arguments, const STable* options,
                                const std::string& optionsPath);
