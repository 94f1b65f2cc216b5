#include "core/GameTimer.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace gametimer {

namespace {
// Lives until the process ends, like the thread that uses it, so it is never destroyed.
struct TickCounter {
    std::mutex mutex;
    std::condition_variable ticked;
    int pending = 0;
    bool started = false;
};

TickCounter& counter() {
    static TickCounter* instance = new TickCounter;
    return *instance;
}

void Tick() {
    TickCounter& c = counter();
    {
        std::lock_guard lock(c.mutex);
        if (c.pending >= maximumPendingTicks) return; // a tick beyond the cap is lost
        ++c.pending;
    }
    c.ticked.notify_one();
}

[[noreturn]] void TickForever() {
    // Absolute deadlines: a late wake-up shortens the next wait instead of drifting.
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        next += period;
        std::this_thread::sleep_until(next);
        Tick();
    }
}
} // namespace

int Start() {
    TickCounter& c = counter();
    std::lock_guard lock(c.mutex);
    if (c.started) return 0;
    try {
        std::thread(TickForever).detach();
    } catch (const std::system_error&) {
        return -1;
    }
    c.started = true;
    return 0;
}

void WaitForTick() {
    TickCounter& c = counter();
    std::unique_lock lock(c.mutex);
    c.ticked.wait(lock, [&c] { return c.pending > 0; });
    --c.pending;
}

int PendingTicks() {
    TickCounter& c = counter();
    std::lock_guard lock(c.mutex);
    return c.pending;
}

std::int64_t CounterReading() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t CounterFrequency() {
    return 1'000'000'000;
}

} // namespace gametimer
