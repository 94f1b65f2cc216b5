// Names, once per font, each character a font without it is asked to draw.
#pragma once
#include <cstdint>
#include <set>
#include <string>

struct FONT;

namespace graphics {

class LackedGlyphs {
  public:
    explicit LackedGlyphs(std::string path) : path(std::move(path)) {}
    // Reports "<path>: no glyph for U+XXXX, drawn as ^" for each character of the UTF-8 text that
    // no range of the library font holds, the first time it is met. TrueType fonts report their own.
    void Note(const FONT* font, const std::string& text);

  private:
    std::string path;
    std::set<std::uint32_t> reported;
};

} // namespace graphics
