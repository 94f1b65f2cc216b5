#include "graphics/Font.h"

#include <allegro.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Platform.h"
#include "graphics/Bitmap.h"
#include "graphics/ImageSurface.h"
#include "graphics/TrueTypeFont.h"
#include "media/Media.h"

namespace {

// The font formats the library reads itself, by the file name's extension; every other file is an
// image whose glyph boxes are framed by lines of the border colour.
bool IsFontFormat(const std::string& path) {
    const std::size_t slash = path.find_last_of('/'), dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "dat" || extension == "fnt" || extension == "txt";
}

// Whether the image holds at least one glyph box: a top left corner of the border colour (the
// colour of the first pixel in an image with alpha, index 255 in a paletted one, yellow
// otherwise) with the border going right and down and the inside of the box below and right of
// it. The library's font grabber reads past its glyph table when there is none.
bool HasGlyphBox(BITMAP* image) {
    const int depth = bitmap_color_depth(image);
    bool alpha = false;
    for (int y = 0; depth == 32 && !alpha && y < image->h; ++y)
        for (int x = 0; !alpha && x < image->w; ++x)
            alpha = geta32(getpixel(image, x, y)) != 0;
    const int border = alpha ? getpixel(image, 0, 0) : depth == 8 ? 255 : makecol_depth(depth, 255, 255, 0);
    for (int y = 0; y < image->h; ++y)
        for (int x = 0; x < image->w; ++x)
            if (getpixel(image, x, y) == border && getpixel(image, x + 1, y) == border &&
                getpixel(image, x, y + 1) == border && getpixel(image, x + 1, y + 1) != border)
                return true;
    return false;
}

// The library reads a GRX font (a .fnt file that starts with the GRX signature) trusting every
// size in it: a negative glyph count or height makes it allocate wildly. Such a font is accepted
// only when its range holds at least one character and the file holds every glyph it states.
bool GrxFontIsSound(const std::string& path) {
    std::FILE* file = core::OpenFile(path, "rb");
    if (!file) return true; // the loader reports it as it always does
    std::string bytes;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.append(chunk, got);
    std::fclose(file);
    const auto word = [&bytes](std::size_t at) {
        return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    };
    constexpr std::size_t headerSize = 16 + 2 + 38;
    if (bytes.size() < 4 || word(0) != 0x0214 || word(2) != 0x1959) return true; // a BIOS font
    if (bytes.size() < headerSize) return false;
    const long long width = word(8), height = word(10), count = word(14) + 1LL - word(12);
    const bool proportional = word(16) == 0;
    if (height <= 0 || count <= 0) return false;
    unsigned long long needed = headerSize + (proportional ? 2 * count : 0);
    if (needed > bytes.size()) return false;
    for (long long i = 0; i < count && needed <= bytes.size(); ++i) {
        const long long each = proportional ? word(headerSize + 2 * i) : width;
        needed += static_cast<unsigned long long>((each + 7) / 8 * height);
    }
    return needed <= bytes.size();
}

bool HasExtension(const std::string& path, const char* lowerExtension) {
    const std::size_t length = std::strlen(lowerExtension);
    if (path.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - length + i])) != lowerExtension[i])
            return false;
    return true;
}

// The font in the file, or null. Image fonts go through the media layer like every image:
// paletted images become 8-bit bitmaps of their indices (index 255 frames the glyph boxes), images
// with alpha stay 32-bit; they are checked, and only then grabbed.
FONT* LoadGlyphs(const std::string& path, int pixelSize) {
    if (graphics::IsTrueTypeFile(path)) {
        std::string why;
        FONT* glyphs = graphics::LoadTrueTypeFont(path, pixelSize, why);
        if (!glyphs) media::ReportFile(path, why);
        return glyphs;
    }
    if (IsFontFormat(path)) {
        if (HasExtension(path, ".fnt") && !GrxFontIsSound(path)) return nullptr;
        return load_font(path.c_str(), nullptr, nullptr);
    }
    media::Image decoded;
    if (!media::LoadImage(path, decoded)) return nullptr;
    BITMAP* image = graphics::MakeSurface(decoded, true, true);
    if (!image) return nullptr;
    FONT* glyphs = HasGlyphBox(image) ? grab_font_from_bitmap(image) : nullptr;
    destroy_bitmap(image);
    return glyphs;
}

} // namespace

Font::Font(const std::string& path, int pixelSize) : glyphs(LoadGlyphs(path, pixelSize)), lacked(path) {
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
    lacked.Note(glyphs, text);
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
    lacked.Note(glyphs, text);
    const BITMAP* surface = target.Surface();
    if (y >= surface->cb || static_cast<long long>(y) + text_height(glyphs) <= surface->ct) return;
    const auto near = [](long long v) { return v >= -justifyReach && v <= justifyReach; };
    // TrueType text is UTF-8, which the library's own word splitting does not take apart safely.
    if (near(x1) && near(x2) && !graphics::IsTrueTypeFont(glyphs)) {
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
