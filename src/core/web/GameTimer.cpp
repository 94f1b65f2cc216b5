// The web page's tick source: no threads, so the ticker is advanced by the page's clock whenever
// the frame loop asks, and the wait for a tick hands the browser control until the next deadline.
#include <emscripten.h>

#include <chrono>

#include "core/GameTimer.h"

namespace gametimer {

namespace {
struct TickCounter {
    Ticker ticker{std::chrono::steady_clock::now()};
    bool started = false;
};

TickCounter& counter() {
    static TickCounter* instance = new TickCounter;
    return *instance;
}
} // namespace

int Start() {
    TickCounter& c = counter();
    if (!c.started) c.ticker = Ticker(std::chrono::steady_clock::now());
    c.started = true;
    return 0;
}

void WaitForTick() {
    TickCounter& c = counter();
    for (;;) {
        // A hidden page gets no passes, as a desktop game whose timer is blocked gets none; on
        // its return the ticks missed meanwhile are capped as ever.
        while (EM_ASM_INT({ return typeof document == "object" && document.hidden ? 1 : 0; }))
            emscripten_sleep(100);
        const auto next = c.ticker.Advance(std::chrono::steady_clock::now());
        if (c.ticker.Take()) {
            // The page's input drivers apply a key's or button's release only once the program
            // has run since the press: this counts the passes that read the input.
            EM_ASM({ Module.webRuns = (Module.webRuns || 0) + 1; });
            return;
        }
        const auto wait =
            std::chrono::duration<double, std::milli>(next - std::chrono::steady_clock::now()).count();
        // The browser's timers fire no sooner than asked; a whole millisecond at least, so the page
        // runs its events between passes.
        emscripten_sleep(wait > 1.0 ? static_cast<unsigned int>(wait) : 1u);
    }
}

int PendingTicks() {
    TickCounter& c = counter();
    c.ticker.Advance(std::chrono::steady_clock::now());
    return c.ticker.Pending();
}

// The page's high-resolution clock (performance.now), in nanoseconds as on the desktop: a
// recording keeps the readings, so one made in a browser replays on a desktop and back.
std::int64_t CounterReading() {
    return static_cast<std::int64_t>(emscripten_get_now() * 1'000'000.0);
}

std::int64_t CounterFrequency() {
    return 1'000'000'000;
}

} // namespace gametimer
