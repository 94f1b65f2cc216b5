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

namespace {

// The library draws into a window inside the one the window manager manages (the one with
// WM_PROTOCOLS, set for the close box); the icon belongs on that one. Found by walking up.
::Window ManagedWindow(::Display* display, ::Window window) {
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    for (int level = 0; level < 16 && window; ++level) {
        int count = 0;
        Atom* names = XListProperties(display, window, &count);
        bool managed = false;
        for (int i = 0; i < count; ++i)
            managed = managed || names[i] == protocols;
        if (names) XFree(names);
        if (managed) return window;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int childCount = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &childCount)) return 0;
        if (children) XFree(children);
        if (parent == root) return 0;
        window = parent;
    }
    return 0;
}

} // namespace

bool SetWindowIcon(std::span<const std::uint8_t> rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return false;
    if (!_xwin.window) return false;
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const ::Window window = ManagedWindow(display, _xwin.window);
    if (!window) {
        XCloseDisplay(display);
        return false;
    }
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
