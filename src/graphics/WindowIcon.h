// The game window's icon, which each platform sets its own way (one file per platform beside this
// one, chosen by the build).
#pragma once
#include <cstdint>
#include <span>

// Gives the open window the icon `rgba` (four bytes a pixel, rows from the top, `width` x
// `height`). Returns false when the platform could not set it; the game runs on without one.
bool SetWindowIcon(std::span<const std::uint8_t> rgba, int width, int height);
