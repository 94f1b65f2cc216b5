/*
 * Wraps a FreeType face in a library FONT whose vtable sends measuring and drawing to the
 * functions here. Loading reads the file into memory, opens and sizes the face, and hangs a Face
 * on the FONT's data pointer; Destroy takes both down. A text call walks the UTF-8 string, takes
 * each glyph from the face's cache or renders it on first use, moves the pen by kerning and
 * advance, and blits the coverage. Measuring and drawing share that walk, so their widths agree.
 * The caches change even through a const FONT, so calls on one font must not overlap.
 */
#include "graphics/TrueTypeFont.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/Buffer.h"
#include "core/RegularFile.h"
#include "media/Media.h"

namespace graphics {

namespace {

// Font files larger than this are refused before they are read (a full CJK face is ~20 MB).
constexpr std::size_t maxFontFileBytes = 64u << 20;
// Rendered glyphs kept before the cache starts over, in coverage bytes.
constexpr std::size_t maxCachedBytes = 16u << 20;

// One glyph rendered at the face's size. `left` runs from the pen to the first column and `top`
// from the baseline up to the first row: with the baseline at y = 20, a top of 12 puts the first
// row at y = 8. A space has no coverage but still moves the pen by its advance.
struct Glyph {
    int left = 0, top = 0, width = 0, height = 0, advance = 0;
    FT_UInt index = 0;
    std::vector<unsigned char> coverage; // width x height, 0 to 255, rows from the top
};

struct Face {
    std::string path;
    core::Buffer bytes; // FreeType reads the face from here for as long as it lives
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Whole pixels: the size asked for after clamping, the distance from the top of a line down to
    // its baseline, and the full height of a line.
    int pixels = 0, ascent = 0, height = 0;
    bool kerning = false;
    FT_UInt replacement = 0;
    std::unordered_map<std::uint32_t, Glyph> glyphs;
    // Coverage bytes plus sizeof(Glyph) for each cached entry, so empty glyphs count too. It must
    // return to 0 whenever `glyphs` is cleared.
    std::size_t cachedBytes = 0;
    // Code points already reported as lacking. Kept apart from `glyphs`, so that clearing the
    // cache does not repeat the reports.
    std::set<std::uint32_t> reported;
    std::unordered_map<std::uint64_t, int> kerns; // by the pair of glyph indices

    // The face is closed before the library it was made from. `bytes` is destroyed after this
    // body, so the file's data is still there while the face closes. The null tests let a
    // half-loaded Face be dropped at any step of loading.
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Holds for a FONT made by LoadTrueTypeFont; another kind of FONT keeps something else behind
// `data`. The Face comes back non-const because even measuring fills its caches.
Face& FaceOf(const FONT* f) {
    return *static_cast<Face*>(f->data);
}

std::string Describe(std::uint32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

// Renders glyph `index` into `glyph`; a glyph FreeType cannot load or render is left empty but
// keeps its advance where there is one.
void Render(Face& face, FT_UInt index, Glyph& glyph) {
    glyph.index = index;
    if (FT_Load_Glyph(face.face, index, FT_LOAD_DEFAULT) != 0) return;
    FT_GlyphSlot slot = face.face->glyph;
    // FreeType gives the advance in 64ths of a pixel; adding 32 rounds to the nearest pixel. An
    // advance of 608 (9.5 pixels) gives 640 >> 6 = 10.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // A damaged face can scale an outline to any size: a glyph far larger than the font's size is
    // left empty rather than rendered into megabytes that no line could show.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        // At 16 pixels the limit is 8 * 16 + 64 = 192 pixels either way. The box is in 64ths of a
        // pixel, hence the division, and is measured before rendering so that no memory is spent
        // on a huge bitmap.
        const long long limit = 8LL * face.pixels + 64;
        if ((static_cast<long long>(box.xMax) - box.xMin) / 64 > limit ||
            (static_cast<long long>(box.yMax) - box.yMin) / 64 > limit)
            return;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The copy below understands one byte or one bit a pixel. Other formats leave the glyph empty,
    // with its advance already set.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return;
    // The same limit again on the finished bitmap, which also covers glyphs that did not come from
    // an outline.
    if (bitmap.width > 8u * face.pixels + 64 || bitmap.rows > 8u * face.pixels + 64) return;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
    const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (int y = 0; y < glyph.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * pitch;
        unsigned char* out = glyph.coverage.data() + static_cast<std::size_t>(y) * glyph.width;
        // Grey pixels are copied as they are. In a one-bit row the leftmost pixel is the highest
        // bit: pixel 10 is in byte 1, shifted down by 5, and becomes 0 or 255.
        for (int x = 0; x < glyph.width; ++x)
            out[x] = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x]
                                                             : ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0);
    }
}

// The glyph a code point draws as: the face's own, or the replacement glyph.
const Glyph& GlyphFor(Face& face, std::uint32_t codePoint) {
    // The key is the code point, not the glyph index, so characters that share the replacement
    // glyph each keep their own rendered copy. The returned reference lasts until a later call
    // clears the cache; adding entries to an unordered_map does not move the existing ones.
    if (auto found = face.glyphs.find(codePoint); found != face.glyphs.end()) return found->second;
    FT_UInt index = codePoint == malformedCodePoint ? 0 : FT_Get_Char_Index(face.face, codePoint);
    if (index == 0) {
        index = face.replacement;
        if (face.reported.insert(codePoint).second) {
            if (codePoint == malformedCodePoint)
                media::ReportFile(face.path, "text that is not UTF-8 drawn as the replacement glyph",
                                  media::ReportKind::Noted);
            else
                media::ReportFile(face.path,
                                  "no glyph for " + Describe(codePoint) + ", drawn as the replacement glyph",
                                  media::ReportKind::Noted);
        }
    }
    // Tested before the new glyph is added, so the total may pass the limit by the last glyph
    // rendered. Clearing here, ahead of the insertion, keeps the glyph about to be returned out of
    // the sweep.
    if (face.cachedBytes > maxCachedBytes) {
        face.glyphs.clear();
        face.cachedBytes = 0;
    }
    Glyph& glyph = face.glyphs[codePoint];
    Render(face, index, glyph);
    face.cachedBytes += glyph.coverage.size() + sizeof(Glyph);
    return glyph;
}

int Kerning(Face& face, FT_UInt previous, FT_UInt next) {
    // Index 0 means either the start of the text or a character drawn as the face's missing glyph;
    // neither is kerned.
    if (!face.kerning || previous == 0 || next == 0) return 0;
    // The earlier glyph goes in the upper 32 bits, so a pair and its reverse are cached
    // separately, as their kerning can differ.
    const std::uint64_t pair = static_cast<std::uint64_t>(previous) << 32 | next;
    if (auto found = face.kerns.find(pair); found != face.kerns.end()) return found->second;
    FT_Vector delta{};
    // The result is in 64ths of a pixel: -128 becomes -2, drawing the glyphs two pixels closer. A
    // failed lookup counts as 0 and is cached too, so it is not tried again on every draw.
    const int kern = FT_Get_Kerning(face.face, previous, next, FT_KERNING_DEFAULT, &delta) == 0
                         ? static_cast<int>(delta.x >> 6)
                         : 0;
    if (face.kerns.size() > 65536) face.kerns.clear();
    face.kerns.emplace(pair, kern);
    return kern;
}

// Calls `each(glyph, penX)` for every glyph of the text, with the pen kerned; returns the width.
template <class Each> long long Walk(Face& face, const char* text, Each each) {
    const std::size_t length = std::strlen(text);
    long long pen = 0;
    FT_UInt previous = 0;
    // NextCodePoint moves `at` by at least one byte, which is what ends the loop. `glyph` is used
    // up within one pass, because the next GlyphFor may clear the cache it lives in.
    for (std::size_t at = 0; at < length;) {
        const Glyph& glyph = GlyphFor(face, NextCodePoint(text, length, at));
        // Kerning is added before the callback, so it shifts this glyph, and the advance after it,
        // so it shifts the next. The final pen is therefore the text's width by advances, not by
        // inked pixels.
        pen += Kerning(face, previous, glyph.index);
        each(glyph, pen);
        pen += glyph.advance;
        previous = glyph.index;
    }
    return pen;
}

// Keeps a 64-bit pen position within 2^30 of 0 before it becomes an int, so a very long text
// cannot wrap to the opposite sign.
int Clamp(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -(1LL << 30), 1LL << 30));
}

// A weighted mean of two bytes, rounded to nearest. With 200 over 100 at coverage 128: (25600 +
// 12700 + 127) / 255 = 150. Coverage 255 gives `over` exactly and 0 gives `under`.
unsigned Mix(unsigned over, unsigned under, unsigned coverage) {
    return (over * coverage + under * (255 - coverage) + 127) / 255;
}

// Writes the glyph's coverage in `colour` at (x, y), its origin on the baseline, within the
// target's clipping rectangle: anti-aliased, or thresholded on a paletted target.
void Blit(BITMAP* target, const Glyph& glyph, long long x, long long y, int colour) {
    const int depth = bitmap_color_depth(target);
    const long long left = x + glyph.left, top = y - glyph.top;
    // The span is half-open: `cr` and `cb` lie one past the last drawable pixel. Coverage is still
    // indexed from the unclipped left and top, so a glyph at left = -3 clipped at 0 starts from
    // its fourth column. A glyph wholly outside, or empty, leaves a span with no pixels.
    const long long x0 = std::max<long long>(left, target->cl),
                    x1 = std::min<long long>(left + glyph.width, target->cr);
    const long long y0 = std::max<long long>(top, target->ct),
                    y1 = std::min<long long>(top + glyph.height, target->cb);
    if (depth == 32 && is_memory_bitmap(target)) {
        // Memory bitmaps at 32 bits, the usual target: straight into the rows.
        const std::uint32_t over = static_cast<std::uint32_t>(colour);
        for (long long py = y0; py < y1; ++py) {
            const unsigned char* row = glyph.coverage.data() + (py - top) * glyph.width;
            auto* out = reinterpret_cast<std::uint32_t*>(target->line[py]);
            for (long long px = x0; px < x1; ++px) {
                const unsigned coverage = row[px - left];
                if (coverage == 0) continue;
                if (coverage == 255) {
                    out[px] = over;
                    continue;
                }
                const std::uint32_t under = out[px];
                std::uint32_t mixed = 0;
                // Mixes the four bytes separately without needing to know which holds which
                // channel; alpha is mixed along with the rest.
                for (int shift = 0; shift < 32; shift += 8)
                    mixed |= Mix((over >> shift) & 255, (under >> shift) & 255, coverage) << shift;
                out[px] = mixed;
            }
        }
        return;
    }
    // The colour's channels, used for partial coverage at 15, 16 and 24 bits, where channels need
    // not fill whole bytes and must be unpacked before mixing.
    const unsigned r = getr_depth(depth, colour), g = getg_depth(depth, colour),
                   b = getb_depth(depth, colour);
    for (long long py = y0; py < y1; ++py) {
        const unsigned char* row = glyph.coverage.data() + (py - top) * glyph.width;
        for (long long px = x0; px < x1; ++px) {
            const unsigned coverage = row[px - left];
            if (coverage == 0) continue;
            const int tx = static_cast<int>(px), ty = static_cast<int>(py);
            if (depth == 8) {
                // A palette index cannot be mixed with another, so a pixel is either set or left,
                // with the line at half coverage.
                if (coverage >= 128) putpixel(target, tx, ty, colour);
            } else if (coverage == 255) {
                putpixel(target, tx, ty, colour);
            } else if (depth == 32) {
                // Every byte mixed, alpha too, so that full coverage gives the colour exactly.
                const unsigned under = static_cast<unsigned>(getpixel(target, tx, ty));
                const unsigned over = static_cast<unsigned>(colour);
                unsigned mixed = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    mixed |= Mix((over >> shift) & 255, (under >> shift) & 255, coverage) << shift;
                putpixel(target, tx, ty, static_cast<int>(mixed));
            } else {
                const int under = getpixel(target, tx, ty);
                putpixel(target, tx, ty,
                         makecol_depth(depth, Mix(r, getr_depth(depth, under), coverage),
                                       Mix(g, getg_depth(depth, under), coverage),
                                       Mix(b, getb_depth(depth, under), coverage)));
            }
        }
    }
}

// The library uses a negative colour to ask for a font's own colours. These glyphs hold coverage
// alone, so white at the target's depth stands in.
int ColourOrWhite(BITMAP* target, int colour) {
    return colour < 0 ? makecol_depth(bitmap_color_depth(target), 255, 255, 255) : colour;
}

int FontHeight(const FONT* f) {
    return FaceOf(f).height;
}

// Measured without kerning, since there is no neighbour; the sum over a text's characters can
// therefore differ from TextLength.
int CharLength(const FONT* f, int ch) {
    return GlyphFor(FaceOf(f), static_cast<std::uint32_t>(ch)).advance;
}

int TextLength(const FONT* f, const char* text) {
    return Clamp(Walk(FaceOf(f), text, [](const Glyph&, long long) {}));
}

void RenderText(const FONT* f, const char* text, int colour, int background, BITMAP* target, int x, int y) {
    Face& face = FaceOf(f);
    if (background >= 0) {
        // A first walk finds the width so that the background is laid down before any glyph.
        // Filling per glyph would cut off parts of a neighbour that reach past its advance.
        // rectfill includes both corners, hence the - 1: x = 10 and width 50 fill 10 to 59.
        const long long width = Walk(face, text, [](const Glyph&, long long) {});
        if (width > 0)
            rectfill(target, x, y, Clamp(x + width - 1), Clamp(static_cast<long long>(y) + face.height - 1),
                     background);
    }
    colour = ColourOrWhite(target, colour);
    // Callers give the top of the line, while glyphs are placed from the baseline, `ascent` pixels
    // lower.
    const long long baseline = static_cast<long long>(y) + face.ascent;
    Walk(face, text,
         [&](const Glyph& glyph, long long pen) { Blit(target, glyph, x + pen, baseline, colour); });
}

int RenderChar(const FONT* f, int ch, int colour, int background, BITMAP* target, int x, int y) {
    Face& face = FaceOf(f);
    const Glyph& glyph = GlyphFor(face, static_cast<std::uint32_t>(ch));
    if (background >= 0 && glyph.advance > 0)
        rectfill(target, x, y, x + glyph.advance - 1, y + face.height - 1, background);
    Blit(target, glyph, x, static_cast<long long>(y) + face.ascent, ColourOrWhite(target, colour));
    return glyph.advance;
}

// Reached through the vtable when the library destroys the font. Both objects came from `new` in
// LoadTrueTypeFont, and deleting the Face closes FreeType's side.
void Destroy(FONT* f) {
    if (!f) return;
    delete static_cast<Face*>(f->data);
    delete f;
}

// A face is one range the library cannot take apart or merge.
int Ranges(FONT*) {
    return 1;
}
// Range 0 is the single range and -1 asks about the font as a whole, so both give the same answer;
// any other number gives -1.
int RangeBegin(FONT*, int range) {
    return range == 0 || range == -1 ? 0 : -1;
}
int RangeEnd(FONT*, int range) {
    return range == 0 || range == -1 ? 0x10FFFF : -1;
}
FONT* NoExtract(FONT*, int, int) {
    return nullptr;
}
FONT* NoMerge(FONT*, FONT*) {
    return nullptr;
}
int NoTranspose(FONT*, int) {
    return -1;
}

// The entries are positional and must follow the order of the library's FONT_VTABLE. The table's
// address also marks a font as ours in IsTrueTypeFont, so fonts made here must share this one
// table.
FONT_VTABLE trueTypeTable = {FontHeight, CharLength, TextLength, RenderChar, RenderText, Destroy,
                             Ranges,     RangeBegin, RangeEnd,   NoExtract,  NoMerge,    NoTranspose};

// Fewer than four bytes never match, which also keeps the comparison inside what was actually
// read.
bool HasTrueTypeSignature(const unsigned char* b, std::size_t size) {
    if (size < 4) return false;
    static const unsigned char signatures[][4] = {
        {0x00, 0x01, 0x00, 0x00}, {'O', 'T', 'T', 'O'}, {'t', 'r', 'u', 'e'}, {'t', 't', 'c', 'f'}};
    for (const auto& signature : signatures)
        if (std::memcmp(b, signature, 4) == 0) return true;
    return false;
}

} // namespace

// `at` must be below `length` on entry, as the lead byte is read without a test. The euro sign, E2
// 82 AC, starts as 2, becomes 2 << 6 | 2 = 0x82, then 0x82 << 6 | 0x2C = 0x20AC, with `at` three
// bytes on.
std::uint32_t NextCodePoint(const char* text, std::size_t length, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at++);
    if (lead < 0x80) return lead;
    // The bytes that may follow the lead, then the further continuation bytes; a sequence broken
    // off stands for one replacement as far as it went (the usual "maximal subpart" rule).
    unsigned low = 0x80, high = 0xBF;
    int extra = 0;
    std::uint32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, codePoint = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // nothing past U+10FFFF
    } else {
        return malformedCodePoint;
    }
    // The narrowed range applies to the first continuation byte; the loop step then restores 80 to
    // BF. A byte that does not fit is left unread, so it can start the next code point: E2 82 41
    // gives one malformed result, then 'A'.
    for (int i = 0; i < extra; ++i, low = 0x80, high = 0xBF) {
        if (at >= length || byte(at) < low || byte(at) > high) return malformedCodePoint;
        codePoint = codePoint << 6 | (byte(at++) & 0x3F);
    }
    return codePoint;
}

bool IsTrueTypeFile(const std::string& path) {
    std::FILE* file = core::OpenRegularFile(path);
    if (!file) return false;
    unsigned char head[4];
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return HasTrueTypeSignature(head, got);
}

FONT* LoadTrueTypeFont(const std::string& path, int pixelSize, std::string& why) {
    // Held by unique_ptr until the FONT exists, so each early return below frees the bytes and
    // whatever FreeType objects were opened.
    auto face = std::make_unique<Face>();
    face->path = path;
    if (!core::ReadRegularFile(path, maxFontFileBytes, face->bytes, why)) return nullptr;
    if (!HasTrueTypeSignature(face->bytes.data(), face->bytes.size())) {
        why = "not a TrueType or OpenType font";
        return nullptr;
    }
    if (FT_Init_FreeType(&face->library) != 0) {
        // Set back to null so that the destructor does not close a library that never opened; the
        // face gets the same treatment below.
        face->library = nullptr;
        why = "the font library could not start";
        return nullptr;
    }
    // Face 0 is opened, which in a collection is its first font. FreeType keeps the pointer
    // instead of copying the data, so `bytes` must not change from here on.
    if (FT_New_Memory_Face(face->library, face->bytes.data(), static_cast<FT_Long>(face->bytes.size()), 0,
                           &face->face) != 0) {
        face->face = nullptr;
        why = "a damaged or unsupported font file";
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face->face)) {
        why = "the font has no outlines to scale";
        return nullptr;
    }
    const int pixels = std::clamp(pixelSize, minFontPixels, maxFontPixels);
    if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixels)) != 0) {
        why = "the font cannot be drawn at " + std::to_string(pixels) + " pixels";
        return nullptr;
    }
    face->pixels = pixels;
    const FT_Size_Metrics& metrics = face->face->size->metrics;
    // A damaged face may claim any ascent: a line is kept within a few times its size.
    const long long reach = 8LL * pixels + 64;
    // Ascender and descender are in 64ths of a pixel and rounded up. An ascender of 909 gives 972
    // >> 6 = 15; the descender is negative below the baseline, so -224 gives 287 >> 6 = 4, and the
    // line is 19 high.
    face->ascent = static_cast<int>(std::clamp<long long>((metrics.ascender + 63) >> 6, -reach, reach));
    const int descent =
        static_cast<int>(std::clamp<long long>((-metrics.descender + 63) >> 6, -reach, reach));
    // A descender above the baseline adds nothing, and a line is at least one pixel high whatever
    // the face claims.
    face->height = std::max(1, face->ascent + std::max(0, descent));
    face->kerning = FT_HAS_KERNING(face->face);
    face->replacement = FT_Get_Char_Index(face->face, 0xFFFD); // 0, the face's .notdef, without it
    FONT* font = new FONT{};
    // Handed over after the FONT has been allocated, so a failed allocation still frees the Face.
    // FontHeight on the next line reads it through `data`, so this assignment must come first.
    font->data = face.release();
    font->height = FontHeight(font);
    font->vtable = &trueTypeTable;
    return font;
}

bool IsTrueTypeFont(const FONT* font) {
    return font && font->vtable == &trueTypeTable;
}

} // namespace graphics
