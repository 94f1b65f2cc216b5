#include "graphics/WindowIcon.h"

// On Windows the icon is the executable's: the packer compiles the game's icon into it as the
// resource `allegro_icon`, which the library gives its window class. Nothing is set at run time.
bool SetWindowIcon(std::span<const std::uint8_t>, int, int) {
    return true;
}
