// The decoders behind the media layer, one a format, and what they share.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

#include "media/Media.h"

namespace media {

bool DecodePng(Bytes bytes, Image& image, std::string& why);
bool DecodeJpeg(Bytes bytes, Image& image, std::string& why);
bool DecodeBmp(Bytes bytes, Image& image, std::string& why);
bool DecodeTga(Bytes bytes, Image& image, std::string& why);
bool DecodePcx(Bytes bytes, Image& image, std::string& why);
bool DecodeLbm(Bytes bytes, Image& image, std::string& why);

// Ogg files whose first stream is Vorbis, which DecodeVorbis reads (libsndfile the rest).
bool IsOggVorbis(Bytes bytes);
bool DecodeVorbis(Bytes bytes, Sound& sound, std::string& why);

// A sample from -1 to 1 as the mixer's unsigned value of 8 or 16 bits (128 or 32768 the zero
// line), rounded half up: exact for what was 8 or 16-bit PCM. Values beyond full scale are
// clamped, and NaN falls to the zero line. (The floor is taken by truncating, which needs no
// library call a sample.)
template <int bits>
inline auto Unsigned(double sample) {
    using Value = std::conditional_t<bits == 8, std::uint8_t, std::uint16_t>;
    constexpr int scale = 1 << (bits - 1);
    const double v = sample * scale;
    const double x = v + 0.5;
    if (x != x) return static_cast<Value>(scale);
    if (x >= scale) return static_cast<Value>(2 * scale - 1);
    if (x < -scale) return static_cast<Value>(0);
    int floor = static_cast<int>(x); // toward zero
    floor -= x < floor;
    return static_cast<Value>(floor + scale);
}
inline std::uint16_t Unsigned16(double sample) {
    return Unsigned<16>(sample);
}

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
