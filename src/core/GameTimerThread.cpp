// The desktop's tick source: a thread that sleeps until each deadline, and a condition variable
// the frame loop waits on.
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/GameTimer.h"

namespace gametimer {

namespace {
// Lives until the process ends, like the thread that uses it, so it is never destroyed.
struct TickCounter {
    std::mutex mutex;
    std::condition_variable ticked;
    Ticker ticker{std::chrono::steady_clock::now()};
    bool started = false;
};

TickCounter& counter() {
    static TickCounter* instance = new TickCounter;
    return *instance;
}

[[noreturn]] void TickForever() {
    TickCounter& c = counter();
    std::chrono::steady_clock::time_point next;
    {
        std::lock_guard lock(c.mutex);
        c.ticker = Ticker(std::chrono::steady_clock::now());
        next = c.ticker.Advance(std::chrono::steady_clock::now());
    }
    for (;;) {
        std::this_thread::sleep_until(next);
        {
            std::lock_guard lock(c.mutex);
            next = c.ticker.Advance(std::chrono::steady_clock::now());
        }
        c.ticked.notify_one();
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
    c.ticked.wait(lock, [&c] { return c.ticker.Pending() > 0; });
    c.ticker.Take();
}

int PendingTicks() {
    TickCounter& c = counter();
    std::lock_guard lock(c.mutex);
    return c.ticker.Pending();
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
