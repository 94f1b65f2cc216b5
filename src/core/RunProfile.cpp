/*
 * Turns the marked times into two views: averages over the last second, renewed by CountFrame, and
 * a table of whole-run totals from Report. CountFrame belongs after a frame's marks, as it
 * measures the second up to the latest mark and not up to the present.
 */
#include "core/RunProfile.h"

#include <cstdio>

namespace {
// In the order of the Part enumerators, which index this array.
const char* const names[RunProfile::partCount] = {"input",
                                                  "screens (update)",
                                                  "Core.Update (with stages and objects)",
                                                  "drawing",
                                                  "copy to the window",
                                                  "collector",
                                                  "waiting for the timer"};
} // namespace

const char* RunProfile::PartName(int part) {
    return names[part];
}

bool RunProfile::CountFrame() {
    ++frames;
    ++secondFrames;
    if (last - secondStarted < std::chrono::seconds(1)) return false;
    for (int part = 0; part < partCount; ++part) {
        // A part that took 300 ms in a second of 60 frames gives 5 ms a frame. The divisor is at
        // least 1, having just been raised.
        lastSecond[part] = std::chrono::duration<double, std::milli>(second[part]).count() /
                           static_cast<double>(secondFrames);
        second[part] = {};
    }
    lastSecondFrames = secondFrames;
    secondFrames = 0;
    secondStarted = last;
    return true;
}

std::string RunProfile::Report() const {
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    double sum = 0;
    for (const auto& part : spent)
        sum += std::chrono::duration<double>(part).count();
    char line[160];
    std::snprintf(line, sizeof line, "Tovik run profile: %lld frames in %.3f s of wall-clock time\n\n",
                  frames, wall);
    std::string text = line;
    std::snprintf(line, sizeof line, "%-40s %10s %12s %8s\n", "part", "seconds", "ms a frame", "share");
    text += line;
    for (int part = 0; part < partCount; ++part) {
        const double seconds = std::chrono::duration<double>(spent[part]).count();
        // The share is of the parts' sum, not of the wall-clock time; 2 s over 400 frames prints
        // as 5 ms a frame.
        std::snprintf(line, sizeof line, "%-40s %10.4f %12.4f %7.1f%%\n", names[part], seconds,
                      frames ? seconds * 1000 / static_cast<double>(frames) : 0.0,
                      sum > 0 ? seconds * 100 / sum : 0.0);
        text += line;
    }
    std::snprintf(line, sizeof line, "%-40s %10.4f\n", "all parts", sum);
    text += line;
    return text;
}
