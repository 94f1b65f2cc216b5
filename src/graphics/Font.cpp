#include "graphics/Font.h"

#include <allegro.h>

#include "core/Exception.h"
#include "graphics/Bitmap.h"

Font::Font(const std::string& path) : glyphs(load_font(path.c_str(), nullptr, nullptr)) {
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

void Font::WriteLine(const std::string& text, int background, int x, int type, Bitmap& target, int y,
                     int colour) const {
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
