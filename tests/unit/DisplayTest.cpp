// The picture at a whole-number scale: where it goes, how it is copied and how the player
// chooses the scale.
#include <allegro.h>
#include <gtest/gtest.h>

#include <memory>

#include "ScriptFixture.h"
#include "core/Exception.h"
#include "engine/DisplayOptions.h"
#include "graphics/Display.h"
#include "state/State.h"

namespace {

// Checks how a picture of fixed size reaches a target of another size: the whole-number scale and
// the position it gets, the copy at that scale, and the reading of scale and full-screen mode from
// the command line and an options tree. The copy takes the same placement type that the fitting
// returns, so the two tests cover both ends of one path. The option checks share a single tree and
// change it as they go, so their order matters.
TEST(Display, FitPictureTakesTheLargestWholeScaleAndCentres) {
    const struct {
        int width, height, scale, x, y;
    } cases[] = {{1920, 1080, 2, 320, 60}, {1280, 960, 2, 0, 0},    {1279, 960, 1, 319, 240},
                 {640, 480, 1, 0, 0},      {2560, 1440, 3, 320, 0}, {800, 400, 1, 80, 0}};
    for (const auto& c : cases) {
        // The smaller whole quotient of the two sides wins and the spare space is halved, dropping
        // the fraction. 1920 x 1080 fits 3 times across but 2 down, so the scale is 2, x = (1920 -
        // 1280) / 2 = 320 and y = (1080 - 960) / 2 = 60. At 1279 x 960 one missing column forces
        // scale 1 and x = 639 / 2 = 319. On 800 x 400 the scale stays at 1 and y is 0, not -40.
        const PicturePlacement placement = FitPicture(640, 480, c.width, c.height);
        EXPECT_EQ(placement.scale, c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(placement.x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(placement.y, c.y) << c.width << "x" << c.height;
    }
}

// A 3 x 2 picture of six colours, copied at 1x, 2x and 3x to an offset on a larger target, at
// 32 bits (the engine's own copy) and at 16 (the library's stretch): every target pixel is the
// picture pixel it covers, or untouched outside.
TEST(Display, PresentScaledMakesEachPixelASquareAndTouchesNothingElse) {
    StartLibraryHeadless();
    for (int depth : {32, 16}) {
        for (int scale : {1, 2, 3}) {
            BITMAP* picture = create_bitmap_ex(depth, 3, 2);
            // At scale 3 the copy covers columns 4 to 12 and rows 3 to 8, so a border is left on
            // all four sides to show a stray write.
            BITMAP* target = create_bitmap_ex(depth, 14, 11);
            const int untouched = makecol_depth(depth, 9, 9, 9);
            clear_to_color(target, untouched);
            for (int i = 0; i < 6; ++i)
                putpixel(picture, i % 3, i / 3, makecol_depth(depth, 40 * i, 255 - 40 * i, 8 * i));
            const PicturePlacement placement{scale, 4, 3};
            PresentScaled(picture, target, placement);
            int wrong = 0;
            for (int y = 0; y < target->h; ++y)
                for (int x = 0; x < target->w; ++x) {
                    const int px = x - placement.x, py = y - placement.y;
                    const bool inside = px >= 0 && py >= 0 && px < 3 * scale && py < 2 * scale;
                    // The division runs only inside the picture, because it rounds toward zero and
                    // would turn -1 / 2 into column 0. At scale 2, target column 7 gives px = 3
                    // and so picture column 1.
                    const int expected = inside ? getpixel(picture, px / scale, py / scale) : untouched;
                    wrong += getpixel(target, x, y) != expected;
                }
            EXPECT_EQ(wrong, 0) << depth << " bits, scale " << scale;
            destroy_bitmap(picture);
            destroy_bitmap(target);
        }
    }
}

TEST(Display, TheCommandLineChoosesOverTheOptionsFile) {
    auto options = State::CreateWithEngineSerializers();
    auto set = [&options](const char* key, std::unique_ptr<IStateObject> node) {
        options->SetChild(key, std::move(node));
    };
    auto number = [](double value) {
        auto node = std::make_unique<NumberState>();
        node->value = value;
        return node;
    };
    auto flag = [](bool value) {
        auto node = std::make_unique<BooleanState>();
        node->value = value;
        return node;
    };
    auto text = [](const char* value) {
        auto node = std::make_unique<StringState>();
        node->value = value;
        return node;
    };
    using Arguments = std::vector<std::string>;
    auto choice = [&options](const Arguments& arguments, bool withOptions) {
        const DisplayChoice c =
            ReadDisplayChoice(arguments, withOptions ? options.get() : nullptr, "Options.state");
        return std::to_string(c.scale) + (c.fullScreen ? " full" : " window");
    };
    auto error = [&](const Arguments& arguments) {
        try {
            choice(arguments, true);
        } catch (const Exception& e) {
            return e.Message() + " | " + e.Reason();
        }
        return std::string("no error");
    };

    EXPECT_EQ(choice({"tovik"}, false), "1 window");
    EXPECT_EQ(choice({"tovik", "--scale", "3"}, false), "3 window");
    EXPECT_EQ(choice({"tovik", "level1", "--scale=2", "--fullscreen"}, false), "2 full");
    EXPECT_EQ(choice({"tovik"}, true), "1 window") << "an options file without the keys";
    set("WindowScale", number(2));
    set("FullScreen", flag(true));
    EXPECT_EQ(choice({"tovik"}, true), "2 full");
    EXPECT_EQ(choice({"tovik", "--scale", "4"}, true), "4 full");
    set("FullScreen", flag(false));
    // Each setting is resolved by itself: the switch overrides the false in the tree while the
    // scale of 2 still comes from there.
    EXPECT_EQ(choice({"tovik", "--fullscreen"}, true), "2 full");

    const std::string badScale = "The window scale given with --scale must be a whole number from 1 to 16, "
                                 "not '%'. | Invalid command line?";
    // 0 and 17 lie just outside the range, and "003" is refused although its value would be in it.
    for (const char* value : {"0", "17", "1.5", "-2", "two", "", "003"}) {
        std::string expected = badScale;
        expected.replace(expected.find('%'), 1, value);
        EXPECT_EQ(error({"tovik", "--scale", value}), expected) << value;
    }
    EXPECT_EQ(error({"tovik", "--scale"}),
              "--scale must be followed by the window scale. | Invalid command line?");

    set("WindowScale", number(2.5));
    EXPECT_EQ(error({"tovik"}),
              "WindowScale in Options.state must be a whole number from 1 to 16. | Invalid options file?");
    set("WindowScale", text("2"));
    EXPECT_EQ(error({"tovik"}),
              "WindowScale in Options.state must be a number, not a String. | Invalid options file?");
    // WindowScale still holds the text refused above, so a scale on the command line also keeps
    // that entry from being checked.
    EXPECT_EQ(choice({"tovik", "--scale", "1"}, true), "1 window") << "the command line is read first";
    set("WindowScale", number(1));
    set("FullScreen", number(1));
    // WindowScale is valid again here, which leaves FullScreen as the only bad entry: a number 1
    // does not pass for true.
    EXPECT_EQ(error({"tovik"}),
              "FullScreen in Options.state must be a boolean, not a Number. | Invalid options file?");
}

} // namespace
