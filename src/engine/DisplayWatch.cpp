#include "engine/DisplayWatch.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#if defined(ALLEGRO_WITH_XWINDOWS)
#include <X11/Xlib.h>
#include <unistd.h>

namespace {
IEngineLog* watchedLog = nullptr;

// Called by Xlib on whichever thread met the broken connection. It must not return (Xlib would
// exit through the C library, running the library's exit handlers against a dead display), so
// it writes the entry and ends the process at once.
int OnDisplayLost(Display*) {
    static const char entry[] =
        "Couldn't run game.\nThe connection to the display was lost. (Was the X server "
        "closed?)\n";
    if (watchedLog) watchedLog->Log(entry);
    std::fputs(entry, stdout);
    std::fflush(stdout);
    _exit(1);
}
} // namespace

void WatchDisplayConnection(IEngineLog* log) {
    watchedLog = log;
    XSetIOErrorHandler(OnDisplayLost);
}
#else
void WatchDisplayConnection(IEngineLog*) {}
#endif
