#include "graphics/WindowIcon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

// The library's X11 state: its first members, as the library declares them. Allegro 4 has no call
// that sets a window icon, so the window's _NET_WM_ICON property is set here, through a
// connection of our own (the library's is used by its own thread under its own lock).
extern "C" struct {
    ::Display* display;
    volatile int lockCount;
    int screen;
    ::Window window;
} _xwin;

bool SetWindowIcon(std::span<const std::uint8_t> rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return false;
    const ::Window window = _xwin.window;
    if (!window) return false;
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // The property's format-32 items are longs on the client side: width, height, then one
    // ARGB pixel each.
    std::vector<unsigned long> data;
    data.reserve(2 + static_cast<std::size_t>(width) * height);
    data.push_back(static_cast<unsigned long>(width));
    data.push_back(static_cast<unsigned long>(height));
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        data.push_back(static_cast<unsigned long>(rgba[i + 3]) << 24 |
                       static_cast<unsigned long>(rgba[i]) << 16 |
                       static_cast<unsigned long>(rgba[i + 1]) << 8 | rgba[i + 2]);
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, window, icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
