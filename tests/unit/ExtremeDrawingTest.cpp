// Drawing at positions and sizes near the int limits draws exactly what the same call draws at a
// position just inside the range, in bounded time, with the whole target or a clipping rectangle.
#include <vector>

#include "GraphicsFixture.h"

namespace {

// Compares pairs of drawing calls, one with coordinates or sizes near the int limits and one with
// moderate values that must give the same picture. Each call is script text run against a fresh
// bitmap, whose pixels are then copied out and compared as a whole. The sprite, font, colour and
// limits are script globals made once and reused by each pair, while the target is made anew for
// each call. Each pair runs both without a clipping rectangle and with one.
class ExtremeDrawing : public GraphicsFixture {
  protected:
    // Every pixel of the target `t` after `code` drew into a fresh one clipped by `clip`.
    std::vector<int> Draw(const std::string& clip, const std::string& code) {
        // The clip is script text that runs right after the bitmap is made, so it is in force
        // before the drawing call; an empty string leaves the target unclipped.
        Ok("t = Bitmap.Create(64, 48, 0) " + clip);
        Ok(code);
        std::vector<int> pixels;
        BITMAP* surface = Surface("t");
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x)
                pixels.push_back(getpixel(surface, x, y));
        return pixels;
    }
};

TEST_F(ExtremeDrawing, MatchesTheSameCallJustInsideTheRange) {
    // The sprite is solid white on a target filled with 0, so a pixel it covers differs from the
    // background.
    Ok(std::string("f = Font.Create('") + TOVIK_FONT_PCX +
       "') W = Graphics.MakeColor(255, 255, 255) s = Bitmap.Create(16, 16, W) "
       "M = 2147483647 N = -2147483648");
    struct Case {
        const char* extreme;
        const char* inside;
        bool visible; // the call draws something into the whole, unclipped target
    };
    // The moderate values come from the 64 x 48 target, the 16 x 16 sprite and the 8-pixel glyphs.
    // A blit from source column 1 has 15 columns left, so width M equals width 15. 'ABC' is 24
    // pixels wide, so centred on x = 76 it starts at 64, the first column past the right edge. A
    // line from (0, 0) to (M, 1) is still in row 0 at column 63.
    const std::vector<Case> cases = {
        {"s:BlitTo(t, 1, 1, 1, 1, M, 1)", "s:BlitTo(t, 1, 1, 1, 1, 15, 1)", true},
        {"s:BlitTo(t, 0, 0, 2, 3, M, M)", "s:BlitTo(t, 0, 0, 2, 3, 16, 16)", true},
        {"s:BlitTo(t, N, N, 0, 0, M, M)", "s:BlitTo(t, -16, -16, 0, 0, 16, 16)", false},
        {"s:BlitTo(t, 0, 0, -M, 0, 16, 16)", "s:BlitTo(t, 0, 0, -16, 0, 16, 16)", false},
        {"s:BlitTo(t, 0, 0, M, M, M, M)", "s:BlitTo(t, 0, 0, 64, 48, 16, 16)", false},
        {"s:BlitTo(t, M, M, 0, 0, M, M)", "s:BlitTo(t, 16, 16, 0, 0, 16, 16)", false},
        {"s:Draw(t, -M, 0)", "s:Draw(t, -16, 0)", false},
        {"s:Draw(t, 5, N)", "s:Draw(t, 5, -16)", false},
        {"s:Draw(t, M, M)", "s:Draw(t, 64, 48)", false},
        {"s:Draw(t, Point.Create(-M, -M))", "s:Draw(t, Point.Create(-16, -16))", false},
        {"s:DrawTrans(t, -M, 5)", "s:DrawTrans(t, -16, 5)", false},
        {"s:DrawTrans(t, 5, M)", "s:DrawTrans(t, 5, 48)", false},
        {"f:Draw(t, 0, 0, M, W, 'ABC')", "f:Draw(t, 0, 0, 48, W, 'ABC')", false},
        {"f:Draw(t, 0, 0, N, W, 0, 'ABC')", "f:Draw(t, 0, 0, -8, W, 0, 'ABC')", false},
        {"f:Draw(t, 0, M, 0, W, 'ABC')", "f:Draw(t, 0, 64, 0, W, 'ABC')", false},
        {"f:Draw(t, 1, N, 0, W, 'ABC')", "f:Draw(t, 1, 0, 0, W, 'ABC')", false},
        {"f:Draw(t, 2, M, 0, W, 'ABC')", "f:Draw(t, 2, 76, 0, W, 'ABC')", false},
        {"f:Draw(t, 2, N, 0, W, 'ABC')", "f:Draw(t, 2, -12, 0, W, 'ABC')", false},
        {"f:DrawJustified(t, N, M, 0, M, W, 'AB CD')", "f:DrawJustified(t, -400, 400, 0, 0, W, 'AB CD')",
         false},
        {"f:DrawJustified(t, 0, 60, M, 100, W, 'AB CD')", "f:DrawJustified(t, 0, 60, 48, 100, W, 'AB CD')",
         false},
        {"f:DrawJustified(t, 0, 60, N, 100, W, 'AB CD')", "f:DrawJustified(t, 0, 60, -8, 100, W, 'AB CD')",
         false},
        {"f:DrawJustified(t, -536870912, 30, 0, M, W, 'A B')",
         "f:DrawJustified(t, -8388608, 30, 0, M, W, 'A B')", true},
        {"f:DrawJustified(t, 10, M, 0, 100, W, 'A B')", "f:DrawJustified(t, 10, 1000, 0, 100, W, 'A B')",
         true},
        {"t:DrawPrimitive(Point.Create(0, 0), Point.Create(M, 1), W)",
         "t:DrawPrimitive(Point.Create(0, 0), Point.Create(63, 0), W)", true},
        {"t:DrawPrimitive(Point.Create(N, 10), Point.Create(M, 10), W)",
         "t:DrawPrimitive(Point.Create(0, 10), Point.Create(63, 10), W)", true},
        {"t:DrawPrimitive(Point.Create(5, N), Point.Create(5, M), W)",
         "t:DrawPrimitive(Point.Create(5, 0), Point.Create(5, 47), W)", true},
        {"t:DrawPrimitive(Point.Create(-M, -M), Point.Create(M, M), W)",
         "t:DrawPrimitive(Point.Create(0, 0), Point.Create(47, 47), W)", true},
        {"t:DrawPrimitive(Point.Create(M, N), W)", "t:DrawPrimitive(Point.Create(64, -1), W)", false},
        {"t:DrawPrimitive(Rectangle.Create(-M, 5, M, 10), 1, W)",
         "t:DrawPrimitive(Rectangle.Create(-100, 5, 100, 10), 1, W)", true},
        {"t:DrawPrimitive(Rectangle.Create(-M, 5, M, 10), 0, W)",
         "t:DrawPrimitive(Rectangle.Create(-100, 5, 100, 10), 0, W)", true},
        {"t:DrawPrimitive(Rectangle.Create(N, N, M, M), 1, W)",
         "t:DrawPrimitive(Rectangle.Create(-100, -100, 99, 99), 1, W)", false},
    };
    const std::vector<std::string> clips = {"", "t.Clipping = Rectangle.Create(3, 2, 40, 30)"};
    // Must keep the size and fill colour that Draw gives its target, or the comparison with
    // c.visible loses its meaning.
    const std::vector<int> blank(64 * 48, 0);
    for (const Case& c : cases) {
        for (const std::string& clip : clips) {
            SCOPED_TRACE(std::string(c.extreme) + " with " + (clip.empty() ? "no clip" : clip));
            // Draw returns a copy of the pixels, so this result stays valid when the next call
            // replaces the script global t.
            const std::vector<int> inside = Draw(clip, c.inside);
            EXPECT_EQ(Draw(clip, c.extreme), inside);
            if (clip.empty()) {
                // Guards against pairs that agree only because neither call draws. It is limited
                // to the unclipped target because the clip can hide a visible call: the first case
                // fills only row 1, and the clip starts at row 2.
                EXPECT_EQ(inside != blank, c.visible);
            }
        }
    }
}

} // namespace
