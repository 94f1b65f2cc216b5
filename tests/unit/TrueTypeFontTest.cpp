// TrueType text through the script API, compared pixel by pixel with FreeType's own rendering of
// the same face, composed here glyph by glyph.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "GraphicsFixture.h"
#include "graphics/Font.h"
#include "graphics/TrueTypeFont.h"

namespace {

constexpr int pixelSize = 20;

struct Rgb {
    int r, g, b;
};

// FreeType's picture of `text` (UTF-8 taken apart by the engine's decoder), `ink` over `paper`
// on a width x height canvas with the line's top at (x, y); and its advance sum.
struct Reference {
    std::vector<Rgb> pixels;
    long long advance = 0;
};

Reference Render(const std::string& text, int width, int height, int x, int y, Rgb ink, Rgb paper) {
    FT_Library library;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, TOVIK_TEST_TTF, 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    const long long baseline = y + ((face->size->metrics.ascender + 63) >> 6);
    std::vector<double> coverage(static_cast<std::size_t>(width) * height, 0.0);
    Reference out;
    FT_UInt previous = 0;
    const FT_UInt replacement = FT_Get_Char_Index(face, 0xFFFD);
    for (std::size_t at = 0; at < text.size();) {
        const std::uint32_t code = graphics::NextCodePoint(text.data(), text.size(), at);
        FT_UInt index = code == graphics::malformedCodePoint ? 0 : FT_Get_Char_Index(face, code);
        if (index == 0) index = replacement;
        FT_Vector kern{};
        if (FT_HAS_KERNING(face) && previous)
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern);
        out.advance += kern.x >> 6;
        FT_Load_Glyph(face, index, FT_LOAD_DEFAULT);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& b = face->glyph->bitmap;
        for (unsigned row = 0; row < b.rows; ++row)
            for (unsigned col = 0; col < b.width; ++col) {
                const long long px = x + out.advance + face->glyph->bitmap_left + col;
                const long long py = baseline - face->glyph->bitmap_top + row;
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                double& c = coverage[py * width + px];
                c = std::min(1.0, c + b.buffer[row * b.pitch + col] / 255.0);
            }
        out.advance += (face->glyph->advance.x + 32) >> 6;
        previous = index;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    for (const double c : coverage) {
        const auto mix = [c](int over, int under) {
            return static_cast<int>(std::lround(over * c + under * (1 - c)));
        };
        out.pixels.push_back({mix(ink.r, paper.r), mix(ink.g, paper.g), mix(ink.b, paper.b)});
    }
    return out;
}

// The largest difference of any channel of any pixel between the surface and the reference.
int LargestDifference(BITMAP* surface, const Reference& reference) {
    const int depth = bitmap_color_depth(surface);
    int largest = 0;
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            const int pixel = getpixel(surface, x, y);
            const Rgb& want = reference.pixels[y * surface->w + x];
            largest = std::max({largest, std::abs(getr_depth(depth, pixel) - want.r),
                                std::abs(getg_depth(depth, pixel) - want.g),
                                std::abs(getb_depth(depth, pixel) - want.b)});
        }
    return largest;
}

class TrueTypeFont : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        Ok(std::string("f = Font.Create('") + TOVIK_TEST_TTF + "', " + std::to_string(pixelSize) +
           ") INK = Graphics.MakeColor(250, 200, 40) PAPER = Graphics.MakeColor(20, 40, 60)");
    }
    // Draws `text` in INK on a PAPER bitmap `t` of 240 x 30 with the line's top left at (4, 3).
    void DrawLine(const std::string& text) {
        lua_pushlstring(L, text.data(), text.size());
        lua_setglobal(L, "text");
        Ok("t = Bitmap.Create(240, 30, PAPER) f:Draw(t, FontDrawType.Left, 4, 3, INK, text)");
    }
};

TEST_F(TrueTypeFont, LinesMatchFreeTypeAndMeasureTheirAdvances) {
    // Kerned pairs (AV, Ta, y.), Latin-1, Greek and Cyrillic.
    const std::vector<std::string> lines = {
        "Tovik: AVAWAy. Ta",
        "\xC3\x84rger \xC3\xBC"
        "ber \xC3\x96l \xC3\xA7\xC3\xA0 \xC3\xB1",
        "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82",
        "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C \xD0\xAF\xD1\x89\xD0\xB8\xD0\xBA"};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        DrawLine(line);
        const Reference reference = Render(line, 240, 30, 4, 3, {250, 200, 40}, {20, 40, 60});
        EXPECT_LE(LargestDifference(Surface("t"), reference), 2);
        EXPECT_EQ(Eval("f:Measure(text)"), std::to_string(reference.advance));
        // A line whose glyphs are all the replacement would also match a reference of boxes.
        EXPECT_EQ(LogText("Debug").find("no glyph"), std::string::npos);
    }
    EXPECT_EQ(Eval("f:Measure('')"), "0");
}

TEST_F(TrueTypeFont, MalformedBytesAndMissingCharactersDrawTheReplacementGlyph) {
    // Each broken sequence draws as U+FFFD, the face's replacement glyph, once for as far as it
    // went: a stray continuation byte, a lead cut short, an overlong form (two bytes that can
    // start nothing), a surrogate (three), a lead at the very end, and a character the face lacks.
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string line;
        int replacements;
    };
    const std::vector<Case> cases = {
        {"A\x80"
         "B",
         1},
        {"A\xE4\xB8"
         "B",
         1},
        {"A\xC0\xAF"
         "B",
         2},
        {"A\xED\xA0\x80"
         "B",
         3},
        {"AB\xF0\x9F", 1},
        {"A\xE4\xB8\xAD"
         "B",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string replaced = "A";
        for (int i = 0; i < c.replacements; ++i)
            replaced += replacement;
        replaced += c.line.back() == 'B' ? "B" : "";
        if (c.line.rfind("AB", 0) == 0) replaced = "AB" + replacement;
        DrawLine(c.line);
        const Reference reference = Render(replaced, 240, 30, 4, 3, {250, 200, 40}, {20, 40, 60});
        EXPECT_LE(LargestDifference(Surface("t"), reference), 2);
        EXPECT_EQ(Eval("f:Measure(text)"), std::to_string(reference.advance));
    }
    DrawLine("\xE4\xB8\xAD\xE4\xB8\xAD");
    // The lacked character is named once for this font, however often it is drawn.
    const std::string log = LogText("Debug");
    const std::string named = "no glyph for U+4E2D";
    ASSERT_NE(log.find(named), std::string::npos) << log;
    EXPECT_EQ(log.find(named), log.rfind(named)) << log;
    EXPECT_NE(log.find(TOVIK_TEST_TTF), std::string::npos);
}

TEST_F(TrueTypeFont, EveryDepthAndAlignment) {
    // 16 bits: within the depth's own rounding; 8 bits: every pixel is the ink or the paper.
    const std::string line = "Tovik \xCE\xA9\xD0\x96";
    // The ink and paper as a 16-bit surface holds them; every blend is then rounded to 5 or 6 bits.
    const int ink16 = makecol16(248, 200, 40), paper16 = makecol16(16, 40, 56);
    const Reference reference = Render(line, 240, 30, 4, 3, {getr16(ink16), getg16(ink16), getb16(ink16)},
                                       {getr16(paper16), getg16(paper16), getb16(paper16)});
    Font font(TOVIK_TEST_TTF, pixelSize);
    const auto surface = [](int depth) {
        return std::unique_ptr<BITMAP, void (*)(BITMAP*)>(create_bitmap_ex(depth, 240, 30), destroy_bitmap);
    };
    {
        const auto surface16 = surface(16);
        Bitmap target(surface16.get(), true);
        clear_to_color(target.Surface(), paper16);
        font.WriteLine(line, -1, 4, static_cast<int>(FontDrawType::Left), target, 3, ink16);
        EXPECT_LE(LargestDifference(target.Surface(), reference), 8);
    }
    {
        const auto surface8 = surface(8);
        Bitmap target(surface8.get(), true);
        clear_to_color(target.Surface(), 3);
        font.WriteLine(line, -1, 4, static_cast<int>(FontDrawType::Left), target, 3, 7);
        EXPECT_EQ(FindColour(target.Surface(), 3).count + FindColour(target.Surface(), 7).count, 240 * 30);
        EXPECT_GT(FindColour(target.Surface(), 7).count, 50);
    }
    // Right and centred lines and a background box follow the measured width.
    const int width = font.Measure(line);
    ASSERT_GT(width, 40);
    Ok("W = Graphics.MakeColor(255, 255, 255) R = Graphics.MakeColor(255, 0, 0)");
    const int red = makecol(255, 0, 0);
    lua_pushstring(L, line.c_str());
    lua_setglobal(L, "text");
    for (const auto& [type, left] :
         {std::pair{"Left", 100}, {"Right", 100 - width}, {"Centered", 100 - width / 2}}) {
        SCOPED_TRACE(type);
        Ok(std::string("t = Bitmap.Create(240, 30) f:Draw(t, FontDrawType.") + type +
           ", 100, 2, W, R, text)");
        const Extent box = FindColour(Surface("t"), red);
        EXPECT_EQ(box.left, left);
        EXPECT_EQ(box.right, left + width - 1);
        EXPECT_EQ(box.top, 2);
        EXPECT_EQ(box.bottom, 2 + font.Height() - 1);
    }
    // Justified: the last word ends at x2.
    Ok("t = Bitmap.Create(240, 30) f:DrawJustified(t, 0, 200, 0, 200, W, R, '\\208\\150 \\206\\169')");
    EXPECT_EQ(FindColour(Surface("t"), red).right, 199);
    EXPECT_EQ(FindColour(Surface("t"), red).left, 0);
}

TEST_F(TrueTypeFont, SizesAndDamagedFiles) {
    EXPECT_EQ(Eval("Font.Create('" TOVIK_TEST_TTF "', 40).Height > f.Height"), "true");
    EXPECT_EQ(Message("Font.Create('" TOVIK_TEST_TTF "', 0)"),
              "font size 0 is not between 1 and 1024 pixels");
    EXPECT_EQ(Message("Font.Create('" TOVIK_TEST_TTF "', 5000)"),
              "font size 5000 is not between 1 and 1024 pixels");
    // Fonts FreeType refuses, and ones cut short, are load errors; cut ones that still open draw.
    std::ifstream in(TOVIK_TEST_TTF, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::size_t length : {std::size_t{4}, std::size_t{12}, std::size_t{300}, std::size_t{4000},
                                     bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(length);
        const std::string path = folder + "cut.ttf";
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(length));
        const auto failed = Run("local cut = Font.Create('" + path +
                                "', 12) cut:Draw(Bitmap.Create(100, 20), FontDrawType.Left, 0, 0, 1, "
                                "'Ab\\206\\169\\208\\150') return cut:Measure('xyz')");
        if (failed) {
            EXPECT_NE(failed->find(path + " could not be loaded. (Out of memory or file doesn't exist?)"),
                      std::string::npos)
                << *failed;
        }
    }
    const std::string log = LogText("Debug");
    EXPECT_NE(log.find("cut.ttf: a damaged or unsupported font file"), std::string::npos) << log;
}

TEST_F(TrueTypeFont, AFontListNamingAFaceIsRefused) {
    // A list cuts glyphs out of the fonts it names and moves them, which a face cannot give.
    std::ofstream(folder + "Faces.txt") << TOVIK_TEST_TTF << " 65 90\n";
    EXPECT_EQ(Message("Font.Create('" + folder + "Faces.txt', 12)"),
              folder + "Faces.txt could not be loaded. (Out of memory or file doesn't exist?)");
    const std::string log = LogText("Debug");
    EXPECT_NE(
        log.find(std::string(TOVIK_TEST_TTF) + ": a TrueType or OpenType face cannot be part of a font list"),
        std::string::npos)
        << log;
}

} // namespace
