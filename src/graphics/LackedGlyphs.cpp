/*
 * Checks each character of a text against the glyph ranges of a bitmap font and reports the
 * uncovered ones through the media layer.
 */
#include "graphics/LackedGlyphs.h"

#include <allegro.h>

#include <cstdio>

#include "graphics/TrueTypeFont.h"
#include "media/Media.h"

namespace graphics {

void LackedGlyphs::Note(const FONT* font, const std::string& text) {
    if (IsTrueTypeFont(font)) return;
    FONT* ranged = const_cast<FONT*>(font); // the library's range queries take a non-const font
    const int ranges = get_font_ranges(ranged);
    // The loop has no step of its own: it ends only because NextCodePoint moves `at` on.
    for (std::size_t at = 0; at < text.size();) {
        const std::uint32_t code = NextCodePoint(text.data(), text.size(), at);
        if (code == 0 || code == malformedCodePoint) continue;
        bool held = false;
        for (int range = 0; range < ranges && !held; ++range)
            held = static_cast<long long>(code) >= get_font_range_begin(ranged, range) &&
                   static_cast<long long>(code) <= get_font_range_end(ranged, range);
        // The insert is reached only by a code no range holds, and fails for one already reported.
        if (held || !reported.insert(code).second) continue;
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
        media::ReportFile(path, std::string("no glyph for ") + name + ", drawn as ^",
                          media::ReportKind::Noted);
    }
}

} // namespace graphics
