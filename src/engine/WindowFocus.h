// Hands the keyboard to the game's window after the engine changed the graphics mode.
#pragma once

// On X11 the library warps the pointer to the middle of a full screen and grabs the keyboard;
// back in a window, the grab is gone and, where no window manager gives the new window the
// focus, keys follow the pointer, which is now outside the window: no key reached the game.
// Gives the window the keyboard focus there. Elsewhere the system does it and this does nothing.
void FocusGameWindow();
