#include "engine/WindowFocus.h"

#include <allegro.h>

#if defined(ALLEGRO_WITH_XWINDOWS)
#include <xalleg.h>

void FocusGameWindow() {
    XLOCK();
    if (_xwin.display && _xwin.window != None) {
        XSetInputFocus(_xwin.display, _xwin.window, RevertToParent, CurrentTime);
        XSync(_xwin.display, False);
    }
    XUNLOCK();
}
#else
void FocusGameWindow() {}
#endif
