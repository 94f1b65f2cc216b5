// Switching between the window and full screen with the library's real X11 driver (under Xvfb,
// 1024 x 768): each way the display says what it shows, and the way back is a window again.
#include <allegro.h>
#include <gtest/gtest.h>

#include "graphics/Display.h"

namespace {

struct Shown {
    bool fullScreen;
    std::string description;
    int screenWidth;
    int scale;
};

Shown Now(const Display& display) {
    return {display.FullScreen(), display.Description(), SCREEN_W, display.Placement().scale};
}

void ExpectShown(const Display& display, const Shown& expected, const char* step) {
    const Shown shown = Now(display);
    EXPECT_EQ(shown.fullScreen, expected.fullScreen) << step;
    EXPECT_EQ(shown.description, expected.description) << step;
    EXPECT_EQ(shown.screenWidth, expected.screenWidth) << step;
    EXPECT_EQ(shown.scale, expected.scale) << step;
}

TEST(DisplaySwitch, WindowToFullScreenAndBackTwiceKnowsWhatItShows) {
    const Shown window{false, "a 640 x 480 window (scale 1)", 640, 1};
    const Shown full{true, "full screen, 1024 x 768 (scale 1)", 1024, 1};
    Display display;
    display.Open({1, false});
    ExpectShown(display, window, "opened");
    for (const char* round : {"first round", "second round"}) {
        ASSERT_TRUE(display.ToggleFullScreen()) << round << ": " << allegro_error;
        ExpectShown(display, full, round);
        ASSERT_TRUE(display.ToggleFullScreen()) << round << ": " << allegro_error;
        ExpectShown(display, window, round);
    }
}

} // namespace
