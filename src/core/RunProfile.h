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
        second[part] += now - last;
        last = now;
    }
    // Ends a frame; once a second has passed, the last second's parts are what PartsOfLastSecond
    // gives, and it says true.
    bool CountFrame();
    static const char* PartName(int part);
    // Milliseconds a frame each part took in the last whole second (zeros before it ends).
    const std::array<double, partCount>& PartsOfLastSecond() const { return lastSecond; }
    long long FramesOfLastSecond() const { return lastSecondFrames; }
    // The table of the parts, with the wall-clock time since construction to compare them with.
    std::string Report() const;

  private:
    using Clock = std::chrono::steady_clock;
    std::array<Clock::duration, partCount> spent{};
    Clock::time_point last;
    Clock::time_point started;
    long long frames = 0;
    std::array<Clock::duration, partCount> second{};
    Clock::time_point secondStarted = started;
    long long secondFrames = 0;
    std::array<double, partCount> lastSecond{};
    long long lastSecondFrames = 0;
};
