#include "graphics/WindowIcon.h"

// In a web page the icon is the page's: the packer links it from index.html. A canvas has none.
bool SetWindowIcon(std::span<const std::uint8_t>, int, int) {
    return true;
}
