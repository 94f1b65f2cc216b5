// The run's profile: marks give the time between them to parts, without a gap.
#include <gtest/gtest.h>

#include "core/RunProfile.h"

TEST(RunProfileTest, TheLastSecondsPartsCoverTheSecond) {
    RunProfile profile;
    // Frames of a drawing and a wait each, until the profile's clock has closed a second.
    long long frames = 0;
    while (profile.FramesOfLastSecond() == 0) {
        profile.Mark(RunProfile::Drawing);
        profile.Mark(RunProfile::Waiting);
        profile.CountFrame();
        ++frames;
    }
    EXPECT_EQ(profile.FramesOfLastSecond(), frames);
    const auto& parts = profile.PartsOfLastSecond();
    double perFrame = 0;
    for (double part : parts)
        perFrame += part;
    EXPECT_GT(parts[RunProfile::Drawing], 0);
    EXPECT_EQ(parts[RunProfile::Input], 0);
    // Milliseconds a frame times the frames: the whole second without a gap, and no more than the
    // last frame past it (bounded loosely: a busy machine may hold that frame up).
    EXPECT_GE(perFrame * static_cast<double>(frames), 999.9);
    EXPECT_LT(perFrame * static_cast<double>(frames), 2000.0);
    const std::string report = profile.Report();
    EXPECT_NE(report.find(std::to_string(frames) + " frames in "), std::string::npos) << report;
    EXPECT_NE(report.find("waiting for the timer"), std::string::npos);
}
