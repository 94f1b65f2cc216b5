// The decoders behind the media layer, one a format, and what they share.
#pragma once
#include <cstdint>
#include <string>

#include "media/Media.h"

namespace media {

bool DecodePng(Bytes bytes, Image& image, std::string& why);
bool DecodeJpeg(Bytes bytes, Image& image, std::string& why);
bool DecodeBmp(Bytes bytes, Image& image, std::string& why);
bool DecodeTga(Bytes bytes, Image& image, std::string& why);
bool DecodePcx(Bytes bytes, Image& image, std::string& why);
bool DecodeLbm(Bytes bytes, Image& image, std::string& why);

// Sets the size and makes room for the pixels (and the indices when `paletted`); false with a
// reason when the size is not positive or has more than maxPixels.
bool StartImage(Image& image, std::uint64_t width, std::uint64_t height, bool paletted, std::string& why);
// Fills the RGBA pixels from the indices and the palette; indices past the palette are opaque
// black. Sets hasAlpha when a pixel's entry is not opaque.
void ExpandPalette(Image& image);
// Makes every pixel opaque when no pixel has any alpha: a file with an alpha channel that is
// zero throughout means no transparency, not an invisible picture.
void OpaqueWhenAlphaUnused(Image& image);

inline unsigned Le16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}
inline std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline unsigned Be16(const std::uint8_t* p) {
    return p[0] << 8 | p[1];
}
inline std::uint32_t Be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

} // namespace media
