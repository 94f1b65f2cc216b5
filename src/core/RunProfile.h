// Where a run's time goes, part by part of the frame loop, for `tovik --profile FILE`: each mark
// gives the time since the previous one to a part, so the parts cover the run without a gap.
#pragma once
#include <array>
#include <chrono>
#include <string>

class RunProfile {
  public:
    enum Part { Input, Screens, CoreUpdate, Drawing, Window, Collector, Waiting, partCount };

    RunProfile() : last(Clock::now()), started(last) {}
    void Mark(Part part) {
        const Clock::time_point now = Clock::now();
        spent[part] += now - last;
        last = now;
    }
    void CountFrame() { ++frames; }
    // The table of the parts, with the wall-clock time since construction to compare them with.
    std::string Report() const;

  private:
    using Clock = std::chrono::steady_clock;
    std::array<Clock::duration, partCount> spent{};
    Clock::time_point last;
    Clock::time_point started;
    long long frames = 0;
};
