// The frame loop's pace: a thread that adds a tick every 15 ms to a counter capped at three
// pending ticks, and the high-resolution clock. Portable replacement for a multimedia timer and
// a kernel semaphore.
#pragma once
#include <chrono>
#include <cstdint>

namespace gametimer {

inline constexpr std::chrono::milliseconds period{15};
inline constexpr int maximumPendingTicks = 3;

// The ticks and their schedule, apart from any thread or clock: the ticking thread drives one with
// the steady clock, tests drive one with times of their own. Not synchronised.
class Ticker {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // The first tick falls due one period after `start`.
    explicit Ticker(TimePoint start) : next(start + period) {}

    // Adds a tick for every deadline reached by `now`, up to maximumPendingTicks pending (a tick
    // beyond the cap is lost); deadlines are absolute, so late calls do not drift. Returns the
    // next deadline.
    TimePoint Advance(TimePoint now);
    // Takes a pending tick; false when there is none.
    bool Take();
    int Pending() const { return pending; }

  private:
    TimePoint next;
    int pending = 0;
};

// Starts the ticking thread once per process; 0 on success, -1 when it cannot be started.
// The thread is never stopped: it ends with the process.
int Start();

// Blocks until a tick is pending and takes it.
void WaitForTick();

// Pending ticks now: the frame loop works on until one is pending.
int PendingTicks();

// The high-resolution counter and its ticks per second.
std::int64_t CounterReading();
std::int64_t CounterFrequency();

} // namespace gametimer
