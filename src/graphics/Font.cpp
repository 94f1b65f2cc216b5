#include "graphics/Font.h"

#include <allegro.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Platform.h"
#include "core/RegularFile.h"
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
bool GrxFontIsSound(const core::Buffer& bytes) {
    const auto word = [&bytes](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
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

// How deep font lists may name other font lists (a list naming itself ends here), and how many
// files one font may be made of in all (lists naming lists many times over end there).
constexpr int maxListDepth = 8;
constexpr int maxFontFiles = 1024;

// Where a font being loaded is in its lists: how deep, and how many files it has read so far.
struct ListWalk {
    int depth = 0;
    int files = 0;
};
// The characters a font list may place glyphs at.
constexpr long long lastCharacter = 0x10FFFF;

FONT* LoadGlyphs(const std::string& path, int pixelSize, long firstCharacter, ListWalk& walk);

// The file a font list names: as written when that file exists, else beside the list.
std::string ListedFile(const std::string& list, const std::string& name) {
    if (core::IsRegularFile(name)) return name;
    const bool absolute =
        !name.empty() && (name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos);
    const std::size_t slash = list.find_last_of("/\\");
    if (absolute || slash == std::string::npos) return name;
    return list.substr(0, slash + 1) + name;
}

// A font list (.txt): lines of "file first [last]", each placing the glyphs of a font file (or,
// for "-", the next glyphs of the previous one) at characters first to last. Read as the library
// reads it, except that the files it names are loaded as any font file is.
FONT* LoadFontList(const std::string& path, const core::Buffer& bytes, ListWalk& walk) {
    if (walk.depth >= maxListDepth) return nullptr;
    FONT* whole = nullptr;
    FONT* source = nullptr;
    long long glyph = 32;
    const auto failed = [&]() -> FONT* {
        if (whole) destroy_font(whole);
        if (source) destroy_font(source);
        return nullptr;
    };
    const std::string text(bytes.begin(), bytes.end());
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        std::vector<std::string> words;
        std::size_t at = lineStart;
        while (at < lineEnd) {
            const std::size_t begin = text.find_first_not_of(" \t\r", at);
            if (begin == std::string::npos || begin >= lineEnd) break;
            std::size_t end = text.find_first_of(" \t\r", begin);
            if (end == std::string::npos || end > lineEnd) end = lineEnd;
            words.push_back(text.substr(begin, end - begin));
            at = end;
        }
        lineStart = lineEnd + 1;
        if (words.empty()) continue;
        if (words.size() < 2) return failed();
        const long long first = std::strtoll(words[1].c_str(), nullptr, 0);
        long long last = words.size() > 2 ? std::strtoll(words[2].c_str(), nullptr, 0) : -1;
        if (first <= 0 || first > lastCharacter || (last > 0 && (last < first || last > lastCharacter)))
            return failed();
        if (words[0][0] != '-') {
            if (source) destroy_font(source);
            ++walk.depth;
            source = LoadGlyphs(ListedFile(path, words[0]), 0, Font::defaultFirstCharacter, walk);
            --walk.depth;
            if (!source) return failed();
            glyph = get_font_range_begin(source, -1);
        }
        if (!source) return failed();
        if (last <= 0) last = first + get_font_range_end(source, -1) - glyph;
        if (last < first || last > lastCharacter) return failed();
        FONT* part =
            extract_font_range(source, static_cast<int>(glyph), static_cast<int>(glyph + (last - first)));
        if (part && first != glyph) transpose_font(part, static_cast<int>(first - glyph));
        glyph += last - first + 1;
        if (glyph > lastCharacter) glyph = lastCharacter;
        if (part && whole) {
            FONT* merged = merge_fonts(part, whole);
            destroy_font(part);
            destroy_font(whole);
            whole = merged;
            if (!whole) return failed();
        } else if (part) {
            whole = part;
        }
    }
    if (source) destroy_font(source);
    return whole;
}

// The font in the file, or null; a TrueType or OpenType face is made at `pixelSize` pixels. Every
// file is read through the regular-file reader within a size cap, so a FIFO or a device fails at once. Image
// fonts go through the media layer like every image: paletted images become 8-bit bitmaps of their indices
// (index 255 frames the glyph boxes), images with alpha stay 32-bit; they are checked, and only then grabbed.
FONT* LoadGlyphs(const std::string& path, int pixelSize, long firstCharacter, ListWalk& walk) {
    if (++walk.files > maxFontFiles) return nullptr;
    if (graphics::IsTrueTypeFile(path)) {
        // A list places glyphs by cutting and moving them, which a face drawn at a size cannot be.
        if (walk.depth > 0) {
            media::ReportFile(path, "a TrueType or OpenType face cannot be part of a font list");
            return nullptr;
        }
        std::string why;
        FONT* glyphs = graphics::LoadTrueTypeFont(path, pixelSize, why);
        if (!glyphs) media::ReportFile(path, why);
        return glyphs;
    }
    if (IsFontFormat(path)) {
        core::Buffer bytes;
        std::string why;
        if (!core::ReadRegularFile(path, media::maxFileBytes, bytes, why)) return nullptr;
        if (HasExtension(path, ".txt")) return LoadFontList(path, bytes, walk);
        if (HasExtension(path, ".fnt") && !GrxFontIsSound(bytes)) return nullptr;
        // The library opens the file again by its name; it was a regular file of a bounded size.
        return load_font(path.c_str(), nullptr, nullptr);
    }
    BITMAP* image = graphics::LoadSurface(path, true, true);
    if (!image) return nullptr;
    FONT* glyphs = HasGlyphBox(image) ? grab_font_from_bitmap(image) : nullptr;
    destroy_bitmap(image);
    if (!glyphs || firstCharacter == Font::defaultFirstCharacter) return glyphs;
    // The library numbers the boxes from 32; they are moved to start at the first character.
    const long boxes = get_font_range_end(glyphs, -1) - get_font_range_begin(glyphs, -1) + 1;
    if (firstCharacter + boxes - 1 > Font::lastCharacter) {
        media::ReportFile(path, "its " + std::to_string(boxes) + " glyph boxes from character " +
                                    std::to_string(firstCharacter) + " run past U+10FFFF");
        destroy_font(glyphs);
        return nullptr;
    }
    if (transpose_font(glyphs, static_cast<int>(firstCharacter - get_font_range_begin(glyphs, -1))) != 0) {
        destroy_font(glyphs);
        return nullptr;
    }
    return glyphs;
}

} // namespace

namespace {
FONT* LoadFont(const std::string& path, int pixelSize, long firstCharacter) {
    ListWalk walk;
    return LoadGlyphs(path, pixelSize, firstCharacter, walk);
}
} // namespace

Font::Font(const std::string& path, int pixelSize, long firstCharacter)
    : glyphs(LoadFont(path, pixelSize, firstCharacter)), lacked(path) {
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
