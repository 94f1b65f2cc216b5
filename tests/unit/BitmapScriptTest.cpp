// Bitmaps drawn through the script API, checked pixel by pixel.
#include <vector>

#include "GraphicsFixture.h"
#include "graphics/Font.h"

namespace {

// Runs Lua snippets that create and draw on bitmaps, then compares the resulting Allegro surfaces
// pixel by pixel. In a typical test, Ok runs a script that leaves its bitmaps in Lua globals,
// Surface fetches the BITMAP behind a global, and FindColour reduces one colour to an Extent that
// is compared as a whole. The script global C and the member colour stand for the same colour, so
// both sides agree on what was drawn. The stale and borrowed box tests go the other way: C++
// creates the objects and pushes boxes for them into Lua.
class BitmapScript : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        Ok("C = Graphics.MakeColor(200, 100, 50)");
        colour = makecol(200, 100, 50);
    }
    // Filled in SetUp after the base set-up, because makecol packs its result for the colour depth
    // in force at the time of the call.
    int colour = 0;
};

TEST_F(BitmapScript, CreateFillsWithColourZeroOrTheGivenOne) {
    Ok("plain = Bitmap.Create(6, 4) filled = Bitmap.Create(6, 4, C)");
    // An Extent is the pixel count, then the first column and row, then the last column and row,
    // both inclusive: 6 x 4 gives 24 pixels from (0, 0) to (5, 3).
    EXPECT_EQ(FindColour(Surface("plain"), 0), (Extent{24, 0, 0, 5, 3}));
    EXPECT_EQ(FindColour(Surface("filled"), colour), (Extent{24, 0, 0, 5, 3}));
}

TEST_F(BitmapScript, ClippingLimitsDrawingToItsInclusiveCorners) {
    struct Case {
        const char* clip;
        Extent drawn;
    };
    // The far corner is position plus size and is itself drawn, so size 9 covers 10 columns and
    // size 0 still covers one pixel. From (12, 15) to the edge of a 20 x 20 bitmap remain 8 x 5 =
    // 40 pixels, although 12 + 2147483647 doesn't fit an int. Size -3 at 5 puts the far corner at
    // 2, before the near one, so nothing is drawn.
    const std::vector<Case> cases = {
        {"0, 0, 9, 9", {100, 0, 0, 9, 9}},
        {"-5, -5, 100, 100", {400, 0, 0, 19, 19}},
        {"3, 4, 0, 0", {1, 3, 4, 3, 4}},
        {"12, 15, 2147483647, 2147483647", {40, 12, 15, 19, 19}},
        {"5, 5, -3, -3", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        // The fill spans -50 to 50 and so covers the whole bitmap; only the clip can limit what
        // appears.
        Ok(std::string("b = Bitmap.Create(20, 20) b.Clipping = Rectangle.Create(") + c.clip +
           ") b:DrawPrimitive(Rectangle.Create(-50, -50, 100, 100), PrimitiveMode.Filled, C)");
        EXPECT_EQ(FindColour(Surface("b"), colour), c.drawn);
        // The clip reads back as it was assigned, not cut to the bitmap: -5, -5, 100, 100 stays
        // that way although drawing stops at 19.
        EXPECT_EQ(Eval("b.Clipping"), Eval(std::string("Rectangle.Create(") + c.clip + ")"));
    }
}

TEST_F(BitmapScript, PrimitivesCoverTheirInclusiveShapes) {
    struct Case {
        const char* call;
        Extent drawn;
    };
    // Corners are inclusive here too: size 4 at 2 spans 2 to 6, which is 25 pixels filled, or 25 -
    // 9 = 16 for the outline. The last entry must run without a script error and draw nothing.
    const std::vector<Case> cases = {
        {"Rectangle.Create(2, 2, 4, 4), PrimitiveMode.Filled, C", {25, 2, 2, 6, 6}},
        {"Rectangle.Create(2, 2, 4, 4), PrimitiveMode.Lined, C", {16, 2, 2, 6, 6}},
        {"Rectangle.Create(3, 3, 0, 0), PrimitiveMode.Filled, C", {1, 3, 3, 3, 3}},
        // The far corner of a rectangle reaching past the int range stays at the far edge.
        {"Rectangle.Create(10, 10, 2147483647, 2147483647), PrimitiveMode.Filled, C", {100, 10, 10, 19, 19}},
        {"Point.Create(1, 1), Point.Create(5, 1), C", {5, 1, 1, 5, 1}},
        {"Point.Create(0, 0), Point.Create(3, 3), C", {4, 0, 0, 3, 3}},
        {"Point.Create(3, 7), C", {1, 3, 7, 3, 7}},
        {"5, Rectangle.Create(0, 0, 5, 5), C", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Ok(std::string("b = Bitmap.Create(20, 20) b:DrawPrimitive(") + c.call + ")");
        EXPECT_EQ(FindColour(Surface("b"), colour), c.drawn);
    }
    // The lined square leaves its inside alone.
    Ok("b = Bitmap.Create(20, 20) b:DrawPrimitive(Rectangle.Create(2, 2, 4, 4), PrimitiveMode.Lined, C)");
    EXPECT_EQ(getpixel(Surface("b"), 4, 4), 0);
}

TEST_F(BitmapScript, BlitToCopiesTheRegionOfEachArgumentPattern) {
    struct Case {
        const char* arguments;
        // The copy each argument pattern should resolve to. Width and height count pixels here, so
        // Rectangle.Create(1, 2, 3, 4) copies 3 x 4, unlike the inclusive sizes of clipping and
        // primitives.
        int sourceX, sourceY, destX, destY, width, height;
    };
    // Omitted values fall back to origin (0, 0) and the full 8 x 8 source. Four numbers are source
    // position and size; six put the destination between them. In the last case source columns -2
    // and -1 and row -1 don't exist, so target pixels are written only from (6, 5) on.
    const std::vector<Case> cases = {
        {"", 0, 0, 0, 0, 8, 8},
        {", Point.Create(2, 3)", 2, 3, 0, 0, 8, 8},
        {", Rectangle.Create(1, 2, 3, 4)", 1, 2, 0, 0, 3, 4},
        {", Rectangle.Create(1, 2, 3, 4), Point.Create(5, 6)", 1, 2, 5, 6, 3, 4},
        {", 1, 2, 3, 4", 1, 2, 0, 0, 3, 4},
        {", 1, 2, 5, 6, 3, 4", 1, 2, 5, 6, 3, 4},
        {", -2, -1, 4, 4, 6, 6", -2, -1, 4, 4, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Ok("source = Bitmap.Create(8, 8) target = Bitmap.Create(10, 10)");
        BITMAP* source = Surface("source");
        // Each source pixel gets its own value from 1 to 64, for example 27 at (2, 3). None is 0,
        // the target's background, so a shifted or missing pixel shows.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                putpixel(source, x, y, 1 + x + 8 * y);
        Ok(std::string("source:BlitTo(target") + c.arguments + ")");
        BITMAP* target = Surface("target");
        int differences = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                // Maps a target pixel back to the source pixel it should have come from; it counts
                // as copied only if it lies in the destination area and that source pixel exists.
                const int sx = c.sourceX + x - c.destX, sy = c.sourceY + y - c.destY;
                const bool copied = x >= c.destX && x < c.destX + c.width && y >= c.destY &&
                                    y < c.destY + c.height && sx >= 0 && sx < 8 && sy >= 0 && sy < 8;
                differences += getpixel(target, x, y) != (copied ? 1 + sx + 8 * sy : 0);
            }
        EXPECT_EQ(differences, 0);
    }
}

TEST_F(BitmapScript, BlitToStaysInsideTheTargetsClip) {
    Ok("source = Bitmap.Create(8, 8, C) target = Bitmap.Create(10, 10) "
       "target.Clipping = Rectangle.Create(1, 1, 2, 2) source:BlitTo(target)");
    EXPECT_EQ(FindColour(Surface("target"), colour), (Extent{9, 1, 1, 3, 3}));
}

TEST_F(BitmapScript, DrawLeavesMaskColourPixelsOfTheSpriteOut) {
    // Magenta is Allegro's mask colour in true colour modes, so the sprite has a single visible
    // pixel, its centre.
    Ok("sprite = Bitmap.Create(3, 3, Graphics.MakeColor(255, 0, 255)) "
       "sprite:DrawPrimitive(Point.Create(1, 1), C) "
       "target = Bitmap.Create(8, 8, Graphics.MakeColor(0, 0, 255)) "
       "sprite:Draw(target, 1, 1) sprite:Draw(target, Point.Create(4, 4))");
    BITMAP* target = Surface("target");
    // The centre lands one pixel in from each draw position, at (2, 2) and (5, 5). The other 64 -
    // 2 = 62 pixels must keep the blue background.
    EXPECT_EQ(FindColour(target, colour), (Extent{2, 2, 2, 5, 5}));
    EXPECT_EQ(FindColour(target, makecol(0, 0, 255)).count, 62);
}

TEST_F(BitmapScript, DrawTransBeforeAnyBlenderChoiceDrawsOpaquely) {
    Ok("sprite = Bitmap.Create(3, 3, Graphics.MakeColor(255, 0, 255)) "
       "sprite:DrawPrimitive(Rectangle.Create(0, 0, 1, 1), PrimitiveMode.Filled, C) "
       "target = Bitmap.Create(8, 8, Graphics.MakeColor(0, 0, 255)) "
       "sprite:DrawTrans(target, 2, 3) sprite:DrawTrans(target, Point.Create(5, 5))");
    BITMAP* target = Surface("target");
    // Two 2 x 2 blocks, at (2, 3) and (5, 5), give 8 pixels of exactly the sprite's colour;
    // blending with the blue would have changed it.
    EXPECT_EQ(FindColour(target, colour), (Extent{8, 2, 3, 6, 6}));
    EXPECT_EQ(FindColour(target, makecol(0, 0, 255)).count, 56);
}

TEST_F(BitmapScript, CopiesAreIndependentAndIgnoreTheSourceClip) {
    Ok("source = Bitmap.Create(4, 4, C) source.Clipping = Rectangle.Create(0, 0, 0, 0) "
       "one = source.Copy two = source.Copy "
       "one:Clear(1) source:Clear(2)");
    // Had the copy taken over the one-pixel clip, Clear(1) would have changed 1 pixel instead of
    // 16. Had the copies shared pixels, two would show the 1 or the 2.
    EXPECT_EQ(FindColour(Surface("one"), 1).count, 16);
    EXPECT_EQ(FindColour(Surface("two"), colour).count, 16);
    EXPECT_EQ(FindColour(Surface("source"), 2).count, 1); // clear_to_color honours the clip
    EXPECT_EQ(Eval("two.Width * 10 + two.Height"), "44");
}

TEST_F(BitmapScript, LoadsAnImageFile) {
    BITMAP* image = create_bitmap(5, 3);
    clear_to_color(image, makecol(0, 255, 0));
    // One red pixel in the far corner of an image with unequal sides exposes a flipped or
    // transposed load.
    putpixel(image, 4, 2, makecol(255, 0, 0));
    const std::string path = folder + "image.bmp";
    ASSERT_EQ(save_bitmap(path.c_str(), image, nullptr), 0);
    destroy_bitmap(image);
    Ok("b = Bitmap.Create('" + path + "')");
    // A new bitmap's clip covers all of it, and with inclusive corners 5 x 3 reads as 4 x 2.
    EXPECT_EQ(Eval("tostring(b.Clipping)"), "(0, 0) [4 x 2]");
    EXPECT_EQ(FindColour(Surface("b"), makecol(255, 0, 0)), (Extent{1, 4, 2, 4, 2}));
}

// Boxes that outlive their objects, and borrowed boxes being collected.
TEST_F(BitmapScript, StaleBoxesFailWithTheNullError) {
    auto bitmap = std::make_unique<Bitmap>(4, 4, 0);
    auto font = std::make_unique<Font>(TOVIK_FONT_PCX);
    // The box only borrows the object, so the unique_ptr stays the owner and can destroy it while
    // Lua still holds the box.
    script::PushObject(L, bitmap.get(), true, "Bitmap");
    lua_setglobal(L, "gone");
    script::PushObject(L, font.get(), true, "Font");
    lua_setglobal(L, "goneFont");
    Ok("live = Bitmap.Create(4, 4) assert(gone.Width == 4 and goneFont.Height > 0)");
    bitmap.reset();
    font.reset();
    const std::string nullBitmap = "at position 1 in stack: expected valid Bitmap, got null";
    // With a colon call the receiver is position 1, so a stale target is reported at position 2.
    const std::string nullTarget = "at position 2 in stack: expected valid Bitmap, got null";
    const std::string nullFont = "at position 1 in stack: expected valid Font, got null";
    struct Case {
        const char* code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"return gone.Width", nullBitmap},
        {"gone.Clipping = Rectangle.Create()", nullBitmap},
        {"return gone.Copy", nullBitmap},
        {"gone:Clear()", nullBitmap},
        {"gone:DrawPrimitive(Point.Create(), 1)", nullBitmap},
        {"live:BlitTo(gone)", nullTarget},
        {"live:Draw(gone, 0, 0)", nullTarget},
        {"live:DrawTrans(gone, 0, 0)", nullTarget},
        {"gone:DrawTrans(live, 0, 0)", nullBitmap},
        {"return goneFont.Height", nullFont},
        {"return tostring(goneFont)", nullFont},
        {"return goneFont:Measure('x')", nullFont},
        {"goneFont:Draw(live, FontDrawType.Left, 0, 0, 1, 'x')", nullFont},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Message(c.code), c.message) << c.code;
    // Collecting the stale boxes is harmless too.
    Ok("gone, goneFont = nil, nil collectgarbage() collectgarbage()");
}

TEST_F(BitmapScript, CollectingABorrowedBoxLeavesTheBitmap) {
    Bitmap kept(4, 4, 7);
    script::PushObject(L, &kept, true, "Bitmap");
    lua_setglobal(L, "borrowed");
    Ok("borrowed = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(FindColour(kept.Surface(), 7).count, 16);
}

} // namespace
