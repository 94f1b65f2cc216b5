// TGA through stb_image: colour-mapped, true-colour and grey, plain or run-length, any origin.
#include <climits>
#include <cstdlib>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 65535
#include <stb/stb_image.h>

#include "media/Decoders.h"

namespace media {

bool DecodeTga(Bytes b, Image& image, std::string& why) {
    image.format = "TGA";
    if (b.size() > INT_MAX) {
        why = "TGA: the file is too large";
        return false;
    }
    const std::uint64_t width = Le16(&b[12]), height = Le16(&b[14]);
    // The pixels must be in the file, checked before anything is allocated: all of them when
    // plain, one packet for every 128 pixels at the least when run-length encoded.
    const std::uint64_t pixelBytes = (b[16] + 7) / 8, count = width * height;
    const std::uint64_t least = b[2] < 9 ? count * pixelBytes : (count + 127) / 128 * (1 + pixelBytes);
    if (b.size() < 18 + least) {
        why = "TGA: the pixels end early (" + std::to_string(b.size()) + " bytes in the file, at least " +
              std::to_string(18 + least) + " needed)";
        return false;
    }
    if (!StartImage(image, width, height, false, why)) return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(b.data(), static_cast<int>(b.size()), &w, &h, &channels, 4);
    if (!pixels) {
        why = std::string("TGA: ") + stbi_failure_reason();
        return false;
    }
    if (static_cast<std::uint64_t>(w) != width || static_cast<std::uint64_t>(h) != height) {
        stbi_image_free(pixels);
        why = "TGA: the decoded size differs from the header's";
        return false;
    }
    std::copy(pixels, pixels + image.rgba.size(), image.rgba.begin());
    stbi_image_free(pixels);
    if (channels == 2 || channels == 4) {
        image.hasAlpha = true;
        OpaqueWhenAlphaUnused(image);
    }
    return true;
}

} // namespace media
