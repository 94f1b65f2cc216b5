// A bitmap font that writes lines of text into a Bitmap.
#pragma once
#include <string>

#include "core/Lifeline.h"
#include "graphics/LackedGlyphs.h"

struct FONT;
class Bitmap;

enum class FontDrawType { Left = 0, Right = 1, Centered = 2, Max = 3 };

class Font {
  public:
    // `pixelSize` is the size a TrueType or OpenType font is drawn at; other fonts have theirs.
    // `firstCharacter` is the character of a font image's first glyph box; the boxes after it
    // hold the characters that follow.
    explicit Font(const std::string& path, int pixelSize = defaultPixelSize,
                  long firstCharacter = defaultFirstCharacter);
    static constexpr int defaultPixelSize = 16;
    static constexpr long defaultFirstCharacter = 32;
    static constexpr long lastCharacter = 0x10FFFF;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    FONT* Glyphs() const { return glyphs; }
    int Height() const;
    int Measure(const std::string& text) const;

    // Left: the text starts at x; Right: it ends at x; Centered: it is centred on x. y is the top.
    // A background of -1 writes only the glyph pixels. Other types throw.
    void WriteLine(const std::string& text, int background, int x, int type, Bitmap& target, int y,
                   int colour) const;
    // Spreads the words over x1 to x2 when that needs no more than `diff` extra pixels; otherwise
    // writes the text left-aligned at x1.
    void WriteJustified(Bitmap& target, const std::string& text, int x1, int x2, int y, int diff, int colour,
                        int background) const;

    Lifeline lifeline;

  private:
    FONT* glyphs = nullptr;
    bool borrowedFont = false;
    mutable graphics::LackedGlyphs lacked;
};
