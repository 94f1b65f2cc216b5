#include "graphics/Font.h"

#include <allegro.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/ImageFile.h"

Font::Font(const std::string& path)
    : glyphs(graphics::ImageHeaderIsSound(path) ? load_font(path.c_str(), nullptr, nullptr) : nullptr) {
    if (!glyphs) throw Exception(path + " could not be loaded.", "Out of memory or file doesn't exist?");
}

Font::~Font() {
    if (!borrowedFont) destroy_font(glyphs);
}

int Font::Height() const {
    return text_height(glyphs);
}

int Font::Measure(const std::string& text) const {
    return text_length(glyphs, text.c_str());
}

namespace {
// True when a line box of width x height at (left, top) misses the target's clipping rectangle:
// such a line is not handed to the library, whose glyph routines add to positions in int.
bool Outside(const BITMAP* target, long long left, long long top, long long width, long long height) {
    return left + width <= target->cl || left >= target->cr || top + height <= target->ct ||
           top >= target->cb;
}
// Within this distance of the origin the library's own justification is used as it is.
constexpr long long justifyReach = 1 << 28;
} // namespace

void Font::WriteLine(const std::string& text, int background, int x, int type, Bitmap& target, int y,
                     int colour) const {
    const long long length = text_length(glyphs, text.c_str());
    long long left = x;
    if (type == static_cast<int>(FontDrawType::Right)) left -= length;
    if (type == static_cast<int>(FontDrawType::Centered)) left -= length / 2;
    const bool knownType = type >= 0 && type < static_cast<int>(FontDrawType::Max);
    if (knownType && Outside(target.Surface(), left, y, length, text_height(glyphs))) return;
    switch (static_cast<FontDrawType>(type)) {
    case FontDrawType::Left:
        textout_ex(target.Surface(), glyphs, text.c_str(), x, y, colour, background);
        break;
    case FontDrawType::Right:
        textout_right_ex(target.Surface(), glyphs, text.c_str(), x, y, colour, background);
        break;
    case FontDrawType::Centered:
        textout_centre_ex(target.Surface(), glyphs, text.c_str(), x, y, colour, background);
        break;
    default:
        throw Exception("Invalid font type given.", "Logic error?");
    }
}

void Font::WriteJustified(Bitmap& target, const std::string& text, int x1, int x2, int y, int diff,
                          int colour, int background) const {
    const BITMAP* surface = target.Surface();
    if (y >= surface->cb || static_cast<long long>(y) + text_height(glyphs) <= surface->ct) return;
    const auto near = [](long long v) { return v >= -justifyReach && v <= justifyReach; };
    if (near(x1) && near(x2)) {
        textout_justify_ex(target.Surface(), glyphs, text.c_str(), x1, x2, y, diff, colour, background);
        return;
    }
    // Far from the origin: the same rule in 64 bits, each word written as a line of its own.
    std::vector<std::string> words;
    std::string word;
    long long wordsLength = 0;
    for (const char c : text + ' ') {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty()) {
                wordsLength += text_length(glyphs, word.c_str());
                words.push_back(std::move(word));
                word.clear();
            }
        } else {
            word += c;
        }
    }
    const long long space = static_cast<long long>(x2) - x1 - wordsLength;
    if (space <= 0 || space > diff || words.size() < 2) {
        WriteLine(text, background, x1, static_cast<int>(FontDrawType::Left), target, y, colour);
        return;
    }
    const double step = static_cast<double>(space) / static_cast<double>(words.size() - 1);
    double left = x1;
    for (const std::string& each : words) {
        WriteLine(each, background, static_cast<int>(left), static_cast<int>(FontDrawType::Left), target, y,
                  colour);
        left += static_cast<double>(text_length(glyphs, each.c_str())) + step;
    }
}
