// Colours and the blenders chosen through the game's option switches, checked in pixels.
#include <vector>

#include "GraphicsFixture.h"

namespace {

class GraphicsScript : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        // A 4 x 4 sprite of colour S, a base of colour BASE, and a function that draws the sprite
        // translucently into `sprited` and fills `filled` with a primitive in colour S.
        Ok("S = Graphics.MakeColor(100, 0, 0) BASE = Graphics.MakeColor(100, 0, 0) "
           "function DrawBoth() "
           "  sprited = Bitmap.Create(4, 4, BASE) filled = Bitmap.Create(4, 4, BASE) "
           "  Bitmap.Create(4, 4, S):DrawTrans(sprited, 0, 0) "
           "  filled:DrawPrimitive(Rectangle.Create(0, 0, 3, 3), PrimitiveMode.Filled, S) "
           "end");
    }
    // The red of the pixels of the sprite drawn translucently, and of the filled primitive.
    int SpriteRed() { return getr(getpixel(Surface("sprited"), 1, 1)); }
    int FilledRed() { return getr(getpixel(Surface("filled"), 1, 1)); }
};

TEST_F(GraphicsScript, FourComponentColourPacksTheBytesWithTheShiftsOf32Bits) {
    const unsigned colour = std::stoul(Eval("Graphics.MakeColor(1, 2, 3, 4)"));
    EXPECT_EQ((colour >> _rgb_r_shift_32) & 0xff, 1u);
    EXPECT_EQ((colour >> _rgb_g_shift_32) & 0xff, 2u);
    EXPECT_EQ((colour >> _rgb_b_shift_32) & 0xff, 3u);
    EXPECT_EQ((colour >> _rgb_a_shift_32) & 0xff, 4u);
    // Neither clamped nor masked: 256 red spills into the next byte.
    EXPECT_EQ(Eval("Graphics.MakeColor(256, 0, 0, 0)"),
              std::to_string(static_cast<int>(256u << _rgb_r_shift_32)));
}

TEST_F(GraphicsScript, AlphaReadsZeroBelow32Bits) {
    set_color_depth(16);
    const std::string alpha = Eval("Graphics.GetAlpha(Graphics.MakeColor(1, 2, 3, 4))");
    const std::string red = Eval("Graphics.GetRed(Graphics.MakeColor(255, 0, 0))");
    set_color_depth(32);
    EXPECT_EQ(alpha, "0");
    EXPECT_EQ(red, "255");
}

TEST_F(GraphicsScript, TranslucentBlenderSwitchedOffDrawsOpaquely) {
    Ok("S = Graphics.MakeColor(255, 0, 0) BASE = 0 "
       "Game = { Options = { EnableTranslucentBlending = false } } "
       "Graphics.SetTranslucentBlender(64) DrawBoth()");
    EXPECT_EQ(SpriteRed(), 255);
    EXPECT_EQ(FilledRed(), 255);
}

TEST_F(GraphicsScript, TranslucentBlenderSwitchedOnBlendsSpritesAndPrimitives) {
    Ok("S = Graphics.MakeColor(255, 0, 0) BASE = 0 "
       "Game = { Options = { EnableTranslucentBlending = true } } "
       "Graphics.SetTranslucentBlender(64) DrawBoth()");
    EXPECT_NEAR(SpriteRed(), 64, 1);
    EXPECT_NEAR(FilledRed(), 64, 1);
    Ok("Graphics.SetSolidMode() DrawBoth()");
    EXPECT_NEAR(SpriteRed(), 64, 1);
    EXPECT_EQ(FilledRed(), 255);
}

TEST_F(GraphicsScript, AdditiveBlenderSwitchedOnAddsAndSolidModeRestoresPrimitives) {
    Ok("Game = { Options = { EnableAdditiveBlending = true } } "
       "Graphics.SetAdditiveBlender(128) DrawBoth()");
    EXPECT_NEAR(SpriteRed(), 150, 1);
    EXPECT_NEAR(FilledRed(), 150, 1);
    Ok("Graphics.SetSolidMode() DrawBoth()");
    EXPECT_NEAR(SpriteRed(), 150, 1);
    EXPECT_EQ(FilledRed(), 100);
    // The four-argument form takes its strength from the last argument.
    Ok("Graphics.SetAdditiveBlender(0, 0, 0, 255) DrawBoth()");
    EXPECT_EQ(SpriteRed(), 199);
    EXPECT_EQ(FilledRed(), 199);
}

TEST_F(GraphicsScript, AdditiveBlenderSwitchedOffStillAddsAtFullStrengthButLeavesPrimitivesSolid) {
    Ok("Game = { Options = { EnableAdditiveBlending = nil } } "
       "Graphics.SetAdditiveBlender(128) DrawBoth()");
    EXPECT_EQ(SpriteRed(), 199);
    EXPECT_EQ(FilledRed(), 100);
}

TEST_F(GraphicsScript, SwitchesAreReadFromTheEnginesOptionsTree) {
    Ok("S = Graphics.MakeColor(255, 0, 0) BASE = 0 "
       "Game.Options.EnableTranslucentBlending = false Graphics.SetTranslucentBlender(64) DrawBoth()");
    EXPECT_EQ(SpriteRed(), 255);
    EXPECT_EQ(FilledRed(), 255);
    Ok("Game.Options.EnableTranslucentBlending = true Graphics.SetTranslucentBlender(64) DrawBoth()");
    EXPECT_NEAR(SpriteRed(), 64, 1);
    EXPECT_NEAR(FilledRed(), 64, 1);
}

TEST_F(GraphicsScript, AlphaBlenderIgnoresTheSwitchesAndUsesTheSpritesAlpha) {
    Ok("Game = {} BASE = 0 S = Graphics.MakeColor(255, 0, 0, 128) "
       "Graphics.SetAlphaBlender() DrawBoth()");
    EXPECT_NEAR(SpriteRed(), 128, 1);
    EXPECT_NEAR(FilledRed(), 128, 1);
}

TEST_F(GraphicsScript, EightBitDepthFallsBackToSolidDrawing) {
    // At 8 bits the library blends through a colour map that nobody set: drawing must not reach it.
    set_color_depth(8);
    const auto error = Run("S = 5 BASE = 9 Game = { Options = { EnableTranslucentBlending = true } } "
                           "Graphics.SetTranslucentBlender(64) DrawBoth() "
                           "return Graphics.GetRed(100000) + Graphics.GetAlpha(-7)");
    const int sprite = getpixel(Surface("sprited"), 1, 1), filled = getpixel(Surface("filled"), 1, 1);
    set_color_depth(32);
    EXPECT_FALSE(error) << *error;
    EXPECT_EQ(sprite, 5);
    EXPECT_EQ(filled, 5);
}

} // namespace
