#include "engine/WindowFocus.h"

#include <allegro.h>

#if defined(ALLEGRO_WITH_XWINDOWS)
#include <xalleg.h>

namespace {
// Xlib's default handler ends the process on any error: a window a window manager unmapped just
// now must not end the game, it only keeps its focus where it was.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}
} // namespace

void FocusGameWindow() {
    XLOCK();
    if (_xwin.display && _xwin.window != None) {
        XWindowAttributes attributes;
        XSync(_xwin.display, False);
        if (XGetWindowAttributes(_xwin.display, _xwin.window, &attributes) &&
            attributes.map_state == IsViewable) {
            const auto previous = XSetErrorHandler(IgnoreError);
            XSetInputFocus(_xwin.display, _xwin.window, RevertToParent, CurrentTime);
            XSync(_xwin.display, False);
            XSetErrorHandler(previous);
        }
    }
    XUNLOCK();
}
#else
void FocusGameWindow() {}
#endif
