// Text written through the script API with the default font (8 x 8 glyphs), checked in pixels.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "GraphicsFixture.h"
#include "graphics/Font.h"

namespace {

class FontScript : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        Ok(std::string("f = Font.Create('") + TOVIK_FONT_PCX +
           "') W = Graphics.MakeColor(255, 255, 255) R = Graphics.MakeColor(255, 0, 0) "
           " BLUE = Graphics.MakeColor(0, 0, 255)");
        white = makecol(255, 255, 255);
        red = makecol(255, 0, 0);
        blue = makecol(0, 0, 255);
    }
    // Everything the text wrote into `t`: ink or background.
    Extent Written() {
        return FindPixels(Surface("t"), [this](int pixel) { return pixel == white || pixel == red; });
    }
    int white = 0, red = 0, blue = 0;
};

TEST_F(FontScript, AlignmentsPlaceTheLineAroundX) {
    // "ABCDE" is 40 pixels wide; a background shows the whole line box.
    struct Case {
        const char* type;
        int x;
        Extent box;
    };
    const std::vector<Case> cases = {
        {"Left", 10, {320, 10, 2, 49, 9}},
        {"Right", 100, {320, 60, 2, 99, 9}},
        {"Centered", 100, {320, 80, 2, 119, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Ok(std::string("t = Bitmap.Create(200, 20) f:Draw(t, FontDrawType.") + c.type + ", " +
           std::to_string(c.x) + ", 2, W, R, 'ABCDE')");
        EXPECT_EQ(Written(), c.box);
        EXPECT_GT(FindColour(Surface("t"), white).count, 0);
    }
}

TEST_F(FontScript, DrawArgumentPatterns) {
    // Every pattern writes "AB" at (3, 4): the line box is (3, 4)-(18, 11).
    struct Case {
        const char* arguments;
        bool background;
    };
    const std::vector<Case> cases = {
        {"Point.Create(3, 4), W, 'AB'", false},
        {"Point.Create(3, 4), W, R, 'AB'", true},
        {"3, 4, W, 'AB'", false},
        {"3, 4, W, R, 'AB'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Ok(std::string("t = Bitmap.Create(30, 20, BLUE) f:Draw(t, FontDrawType.Left, ") + c.arguments + ")");
        const Extent written = Written();
        if (c.background) {
            EXPECT_EQ(written, (Extent{128, 3, 4, 18, 11}));
        } else {
            EXPECT_EQ(FindColour(Surface("t"), red).count, 0);
            EXPECT_GT(written.count, 0);
            EXPECT_GE(written.left, 3);
            EXPECT_GE(written.top, 4);
            EXPECT_LE(written.right, 18);
            EXPECT_LE(written.bottom, 11);
            EXPECT_EQ(written.count + FindColour(Surface("t"), blue).count, 600);
        }
    }
}

TEST_F(FontScript, BadTypeAndCountWriteNothing) {
    Ok("t = Bitmap.Create(30, 20)");
    EXPECT_EQ(Message("f:Draw(t, FontDrawType.Max, 3, 4, W, 'AB')"),
              "Invalid font type given. (Logic error?)");
    EXPECT_EQ(Message("f:Draw(t, -1, Point.Create(), W, 'AB')"), "Invalid font type given. (Logic error?)");
    EXPECT_EQ(Message("f:Draw(t, FontDrawType.Left, W, 'AB')"), "invalid arguments");
    EXPECT_EQ(Message("f:Draw(t, FontDrawType.Left, 1, 2, 3, 4, 5, 'AB')"), "invalid arguments");
    EXPECT_EQ(Message("f:Draw(t, 'x', 1, 2, W, 'AB')"),
              "bad argument #2 to 'Draw' (number expected, got string)");
    EXPECT_EQ(Written().count, 0);
}

TEST_F(FontScript, DrawJustifiedSpreadsWordsWhenTheGapAllows) {
    // Seven arguments: quietly nothing.
    Ok("t = Bitmap.Create(120, 10) f:DrawJustified(t, 0, 99, 0, 100, W)");
    EXPECT_EQ(Written().count, 0);
    // Spread: the first word starts at x1 and the last one ends just before x2, each in its own box.
    Ok("t = Bitmap.Create(120, 10) f:DrawJustified(t, 0, 99, 0, 100, W, R, 'A B')");
    EXPECT_EQ(Written(), (Extent{128, 0, 0, 98, 7}));
    // A gap wider than diff: written left-aligned, like a plain Left line.
    Ok("t = Bitmap.Create(120, 10) f:DrawJustified(t, 0, 99, 0, 10, W, 'A B') "
       "left = Bitmap.Create(120, 10) f:Draw(left, FontDrawType.Left, 0, 0, W, 'A B')");
    EXPECT_EQ(Written(), FindColour(Surface("left"), white));
    // Many more words than the library spreads at once stay safe.
    Ok("t = Bitmap.Create(120, 10) f:DrawJustified(t, 0, 99, 0, 1000, W, string.rep('w ', 1000))");
}

TEST_F(FontScript, DrawingACharacterTheFontLacksNamesItOnce) {
    // The default font holds 32 to 126 at most: U+4E2D and U+00E9 are lacked, drawn twice each.
    Ok("t = Bitmap.Create(100, 10) for i = 1, 2 do f:Draw(t, FontDrawType.Left, 0, 0, W, "
       "'A\\228\\184\\173B') "
       "f:DrawJustified(t, 0, 99, 0, 10, W, 'x \\195\\169') end");
    const std::string log = LogText("Debug");
    for (const std::string named : {"no glyph for U+4E2D, drawn as ^", "no glyph for U+00E9, drawn as ^"}) {
        ASSERT_NE(log.find(named), std::string::npos) << log;
        EXPECT_EQ(log.find(named), log.rfind(named)) << log;
    }
    EXPECT_EQ(log.find("U+0041"), std::string::npos) << log;
}

TEST_F(FontScript, MeasureHeightAndText) {
    EXPECT_EQ(Eval("f:Measure('')"), "0");
    EXPECT_EQ(Eval("f:Measure('FPS: 0')"), "48");
    EXPECT_EQ(Eval("f.Height"), "8");
    EXPECT_EQ(Message("return f.Width"), "Width is an invalid index");
    EXPECT_EQ(Eval("f.Measure == getmetatable(f).Measure"), "true");

    lua_getglobal(L, "f");
    const void* object = static_cast<script::Box*>(lua_touserdata(L, -1))->object;
    lua_pop(L, 1);
    lua_pushfstring(L, "font: %p", object);
    EXPECT_EQ(Eval("tostring(f)"), lua_tostring(L, -1));
    lua_pop(L, 1);
}

// Whether two bitmaps of the same size hold the same pixels, and some ink.
bool SameInk(BITMAP* a, BITMAP* b, int ink) {
    int inked = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            if (getpixel(a, x, y) != getpixel(b, x, y)) return false;
            inked += getpixel(a, x, y) == ink;
        }
    return inked > 0;
}

TEST_F(FontScript, AFontListPlacesTheGlyphsOfTheFilesItNames) {
    std::filesystem::copy_file(TOVIK_FONT_PCX, folder + "Glyphs.pcx");
    // Glyphs 32 to 34 at A to C ("!" at B); "-" goes on with glyphs 35 and 36 ("#", "$") at a and b.
    std::ofstream(folder + "Fonts.txt") << "Glyphs.pcx 65 67\r\n\n-  97\t98\n";
    std::ofstream(folder + "Self.txt") << "Self.txt 32\n";
    std::ofstream(folder + "Bad.txt") << "Glyphs.pcx 70 65\n";
    // Seven lists, each naming the next three times: 2187 files in all.
    for (int level = 1; level <= 7; ++level) {
        const std::string next = level < 7 ? "Wide" + std::to_string(level + 1) + ".txt" : "Glyphs.pcx";
        std::ofstream(folder + "Wide" + std::to_string(level) + ".txt") << next << " 32 40\n"
                                                                        << next << " 41 49\n"
                                                                        << next << " 50 58\n";
    }
    Ok("l = Font.Create('" + folder + "Fonts.txt')");
    for (const auto& [listed, source] : {std::pair{"B", "!"}, {"a", "#"}, {"b", "$"}}) {
        SCOPED_TRACE(listed);
        Ok(std::string("t = Bitmap.Create(8, 8) l:Draw(t, FontDrawType.Left, 0, 0, W, '") + listed +
           "') s = Bitmap.Create(8, 8) f:Draw(s, FontDrawType.Left, 0, 0, W, '" + source + "')");
        EXPECT_TRUE(SameInk(Surface("t"), Surface("s"), white));
    }
    lua_getglobal(L, "l");
    const auto* list = static_cast<Font*>(static_cast<script::Box*>(lua_touserdata(L, -1))->object);
    lua_pop(L, 1);
    EXPECT_EQ(get_font_range_begin(list->Glyphs(), -1), 65);
    EXPECT_EQ(get_font_range_end(list->Glyphs(), -1), 98);
    // Within a few levels the lists make a font; a list that names itself, one whose range runs
    // backwards and lists that would read thousands of files are refused.
    EXPECT_EQ(Eval("Font.Create('" + folder + "Wide5.txt'):Measure('0')"), "8");
    for (const char* name : {"Self.txt", "Bad.txt", "Wide1.txt"})
        EXPECT_EQ(Message(std::string("Font.Create('") + folder + name + "')"),
                  folder + name + " could not be loaded. (Out of memory or file doesn't exist?)");
}

TEST_F(FontScript, AFontImageMayStartAtAnotherCharacter) {
    // The default font's boxes hold 32 to 126: from 65 on, its space box is A and its "!" box B.
    Ok(std::string("u = Font.Create('") + TOVIK_FONT_PCX + "', nil, 65)");
    Ok("t = Bitmap.Create(8, 8) u:Draw(t, FontDrawType.Left, 0, 0, W, 'B') "
       "s = Bitmap.Create(8, 8) f:Draw(s, FontDrawType.Left, 0, 0, W, '!')");
    EXPECT_TRUE(SameInk(Surface("t"), Surface("s"), white));
    lua_getglobal(L, "u");
    const auto* moved = static_cast<Font*>(static_cast<script::Box*>(lua_touserdata(L, -1))->object);
    lua_pop(L, 1);
    EXPECT_EQ(get_font_range_begin(moved->Glyphs(), -1), 65);
    EXPECT_EQ(get_font_range_end(moved->Glyphs(), -1), 65 + 126 - 32);
    // Characters before the first box are lacked now, and named as such.
    Ok("u:Draw(Bitmap.Create(8, 8), FontDrawType.Left, 0, 0, W, '!')");
    EXPECT_NE(LogText("Debug").find("no glyph for U+0021"), std::string::npos);

    // Out of range: refused before loading; boxes that would run past the last character: the
    // file is refused and Debug.log says why.
    const std::string pcx = TOVIK_FONT_PCX;
    for (const auto& [first, error] :
         {std::pair<std::string, std::string>{"0", "first character 0 is not between 1 and 1114111"},
          {"1114112", "first character 1114112 is not between 1 and 1114111"},
          {"'A'", "bad argument #3 to 'Create' (number expected, got string)"},
          {"1114100", pcx + " could not be loaded. (Out of memory or file doesn't exist?)"}}) {
        SCOPED_TRACE(first);
        EXPECT_EQ(Message("Font.Create('" + pcx + "', nil, " + first + ")"), error);
    }
    EXPECT_NE(LogText("Debug").find("its 95 glyph boxes from character 1114100 run past U+10FFFF"),
              std::string::npos)
        << LogText("Debug");
    // The last box may be the last character.
    EXPECT_EQ(Eval("Font.Create('" + pcx + "', 12, 1114111 - 94).Height"), "8");
}

} // namespace
