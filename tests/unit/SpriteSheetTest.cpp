// Images with alpha and sprite-sheet frames, drawn masked, blended and flipped, compared pixel by
// pixel with what the fixture's own formula says they hold (tests/media/make_fixtures.py).
#include <cstdlib>
#include <memory>
#include <vector>

#include "GraphicsFixture.h"
#include "MediaFixtures.h"
#include "graphics/SpriteSheet.h"

namespace {

// sheet.png: 12 x 6, frames of 4 x 3; pixel (x, y) is (20x, 40y, 100) at alpha 0, 128, 255, 255
// by (x + y) mod 4.
struct Rgba {
    int r, g, b, a;
};
Rgba SheetPixel(int x, int y) {
    static const int alphas[] = {0, 128, 255, 255};
    return {x * 20, y * 40, 100, alphas[(x + y) % 4]};
}
constexpr Rgba paper{9, 60, 200, 0};

// What a frame drawn at (x, y) with the flips leaves at each target pixel: masked (alpha 0 left
// out, the rest copied) or blended by alpha.
Rgba Expected(int frame, int x, int y, bool flipX, bool flipY, bool blended, int px, int py) {
    const int i = px - x, j = py - y;
    if (i < 0 || j < 0 || i >= 4 || j >= 3) return paper;
    const int sx = frame % 3 * 4 + (flipX ? 3 - i : i), sy = frame / 3 * 3 + (flipY ? 2 - j : j);
    const Rgba s = SheetPixel(sx, sy);
    if (s.a == 0) return paper;
    if (!blended) return s;
    const auto mix = [&s](int over, int under) { return (over * s.a + under * (255 - s.a)) / 255; };
    return {mix(s.r, paper.r), mix(s.g, paper.g), mix(s.b, paper.b), 0};
}

// The largest channel difference over the whole target.
int Worst(BITMAP* target, int frame, int x, int y, bool flipX, bool flipY, bool blended) {
    const int depth = bitmap_color_depth(target);
    int worst = 0;
    for (int py = 0; py < target->h; ++py)
        for (int px = 0; px < target->w; ++px) {
            const int pixel = getpixel(target, px, py);
            const Rgba want = Expected(frame, x, y, flipX, flipY, blended, px, py);
            worst = std::max({worst, std::abs(getr_depth(depth, pixel) - want.r),
                              std::abs(getg_depth(depth, pixel) - want.g),
                              std::abs(getb_depth(depth, pixel) - want.b)});
        }
    return worst;
}

class SpriteSheetScript : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        Ok("image = Bitmap.Create('" + Fixtures() +
           "sheet.png') sheet = SpriteSheet.Create(image, 4, 3) "
           "PAPER = Graphics.MakeColor(9, 60, 200)");
    }
};

TEST_F(SpriteSheetScript, ImagesWithAlphaDrawMaskedAndBlended) {
    // The whole image is frame 0 of a sheet of one 12 x 6 frame.
    Ok("t = Bitmap.Create(12, 6, PAPER) image:Draw(t, 0, 0)");
    int wrong = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            const Rgba s = SheetPixel(x, y), want = s.a == 0 ? paper : s;
            const int pixel = getpixel(Surface("t"), x, y);
            wrong += getr(pixel) != want.r || getg(pixel) != want.g || getb(pixel) != want.b;
        }
    EXPECT_EQ(wrong, 0);
    Ok("t = Bitmap.Create(12, 6, PAPER) Graphics.SetAlphaBlender() image:DrawTrans(t, 0, 0)");
    int worst = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            const Rgba s = SheetPixel(x, y);
            const auto mix = [&s](int over, int under) { return (over * s.a + under * (255 - s.a)) / 255; };
            const int pixel = getpixel(Surface("t"), x, y);
            worst = std::max({worst, std::abs(getr(pixel) - mix(s.r, paper.r)),
                              std::abs(getg(pixel) - mix(s.g, paper.g)),
                              std::abs(getb(pixel) - mix(s.b, paper.b))});
        }
    EXPECT_LE(worst, 2);
}

TEST_F(SpriteSheetScript, FramesDrawFlippedMaskedAndBlendedAndClipped) {
    struct Case {
        int frame, x, y;
        bool flipX, flipY;
    };
    // Inside the target, and cut by each of its edges.
    const std::vector<Case> cases = {
        {4, 3, 1, false, false},  {4, 3, 1, true, false},  {4, 3, 1, false, true}, {4, 3, 1, true, true},
        {0, -2, -1, true, false}, {5, 10, 4, false, true}, {2, 9, -2, true, true}};
    for (const bool blended : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.frame) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y) +
                         (c.flipX ? " flipX" : "") + (c.flipY ? " flipY" : "") + (blended ? " blended" : ""));
            Ok(std::string("Graphics.SetAlphaBlender() t = Bitmap.Create(12, 6, PAPER) sheet:") +
               (blended ? "DrawTrans" : "Draw") + "(t, " + std::to_string(c.frame) + ", " +
               std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + (c.flipX ? "true" : "false") + ", " +
               (c.flipY ? "true" : "false") + ")");
            EXPECT_LE(Worst(Surface("t"), c.frame, c.x, c.y, c.flipX, c.flipY, blended), blended ? 2 : 0);
        }
    // A clipping rectangle holds too (corners (0, 0) and (4, 5): of frame 1 at x 3 only its first
    // two columns show, six pixels of which one is transparent), and far positions draw nothing.
    Ok("t = Bitmap.Create(12, 6, PAPER) t.Clipping = Rectangle.Create(0, 0, 4, 5) "
       "sheet:Draw(t, 1, 3, 0) sheet:DrawTrans(t, 1, 2147483647, -2147483648, true, true)");
    EXPECT_EQ(FindColour(Surface("t"), makecol(9, 60, 200)).count, 12 * 6 - 5);
}

TEST_F(SpriteSheetScript, FramesAndWhatTheyRefuse) {
    EXPECT_EQ(Eval("sheet.Frames .. ' ' .. sheet.FrameWidth .. ' ' .. sheet.FrameHeight"), "6 4 3");
    EXPECT_EQ(Eval("tostring(sheet:Frame(5))"), "(8, 3) [4 x 3]");
    // Leftover pixels at the edges belong to no frame.
    EXPECT_EQ(Eval("SpriteSheet.Create(image, 5, 4).Frames"), "2");
    EXPECT_EQ(Eval("tostring(SpriteSheet.Create(image, 5, 4):Frame(1))"), "(5, 0) [5 x 4]");
    const std::vector<std::pair<const char*, const char*>> refused = {
        {"sheet:Frame(6)", "Frame 6 is not in the sheet. (Frames are 0 to 5.)"},
        {"sheet:Draw(Bitmap.Create(4, 4), -1, 0, 0)", "Frame -1 is not in the sheet. (Frames are 0 to 5.)"},
        {"sheet:DrawTrans(Bitmap.Create(4, 4), 2147483647, 0, 0)",
         "Frame 2147483647 is not in the sheet. (Frames are 0 to 5.)"},
        {"SpriteSheet.Create(image, 0, 3)",
         "A frame of 0 x 3 does not fit the bitmap of 12 x 6. (Frames are at "
         "least one pixel and at most the bitmap's size.)"},
        {"SpriteSheet.Create(image, 4, 7)",
         "A frame of 4 x 7 does not fit the bitmap of 12 x 6. (Frames are at "
         "least one pixel and at most the bitmap's size.)"},
        {"SpriteSheet.Create(image, -2147483648, -1)", "A frame of -2147483648 x -1 does not fit the bitmap "
                                                       "of 12 x 6. (Frames are at least one pixel and at "
                                                       "most the bitmap's size.)"},
        {"return sheet.Width", "Width is an invalid index"},
        {"sheet:Draw(image, 0, 0)", "bad argument #4 to 'Draw' (number expected, got no value)"},
    };
    for (const auto& [code, message] : refused)
        EXPECT_EQ(Message(code), message) << code;
}

TEST_F(SpriteSheetScript, TheSheetKeepsItsBitmapAndNoticesWhenItIsReleased) {
    // The script lets go of the bitmap: the sheet keeps it.
    Ok("kept = SpriteSheet.Create(Bitmap.Create('" + Fixtures() +
       "sheet.png'), 4, 3) collectgarbage() collectgarbage() "
       "t = Bitmap.Create(12, 6, PAPER) kept:Draw(t, 4, 3, 1, true, true)");
    EXPECT_EQ(Worst(Surface("t"), 4, 3, 1, true, true, false), 0);
    // Released by hand: a script error, never freed memory.
    Ok("getmetatable(image).__gc(image)");
    EXPECT_EQ(Message("sheet:Draw(Bitmap.Create(4, 4), 0, 0, 0)"),
              "The sprite sheet's bitmap is gone. (It was released.)");
    EXPECT_EQ(Message("return sheet.Frames"), "The sprite sheet's bitmap is gone. (It was released.)");
    EXPECT_EQ(Message("sheet:Frame(0)"), "The sprite sheet's bitmap is gone. (It was released.)");
}

TEST_F(SpriteSheetScript, FramesDrawOnSixteenBitTargets) {
    // A 16-bit target: the frame is converted on the way, alpha blended, within the depth's rounding.
    lua_getglobal(L, "sheet");
    auto& sheet = *static_cast<SpriteSheet*>(static_cast<script::Box*>(lua_touserdata(L, -1))->object);
    lua_pop(L, 1);
    const std::unique_ptr<BITMAP, void (*)(BITMAP*)> surface(create_bitmap_ex(16, 12, 6), destroy_bitmap);
    Bitmap target(surface.get(), true);
    for (const bool blended : {false, true}) {
        SCOPED_TRACE(blended);
        clear_to_color(surface.get(), makecol16(paper.r, paper.g, paper.b));
        set_alpha_blender();
        sheet.Draw(target, 4, 3, 1, true, false, blended);
        EXPECT_LE(Worst(surface.get(), 4, 3, 1, true, false, blended), 9);
    }
}

} // namespace
