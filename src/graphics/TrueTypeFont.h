// Fonts rendered from TrueType and OpenType files by FreeType, as a library FONT: its drawing and
// measuring go through our own glyph table, so every text call (and the dialogs) can use one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct FONT;

namespace graphics {

// The sizes a TrueType font may be made at, in pixels.
constexpr int minFontPixels = 1;
constexpr int maxFontPixels = 1024;

// True when the file's first bytes are those of a TrueType, OpenType or TrueType collection file.
bool IsTrueTypeFile(const std::string& path);

// The face in the file at `pixelSize` pixels (clamped to the sizes above), or null with the reason
// in `why`. Strings it draws are UTF-8: a malformed byte and a character the face lacks draw as
// its replacement glyph, and each character lacked is reported once.
FONT* LoadTrueTypeFont(const std::string& path, int pixelSize, std::string& why);
// True for a font made by LoadTrueTypeFont.
bool IsTrueTypeFont(const FONT* font);

// One code point of UTF-8 text at `at`, which moves past it; a malformed or truncated sequence
// gives `malformedCodePoint` and moves one byte.
constexpr std::uint32_t malformedCodePoint = 0xFFFFFFFFu;
std::uint32_t NextCodePoint(const char* text, std::size_t length, std::size_t& at);

} // namespace graphics
