#include "graphics/ImageFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "graphics/Bitmap.h"

namespace graphics {

namespace {

bool HasExtension(const std::string& path, const std::string& extension) {
    if (path.size() < extension.size()) return false;
    return std::equal(extension.rbegin(), extension.rend(), path.rbegin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

unsigned Word(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8);
}

// The 128-byte PCX header: signature 10, run-length encoding 1, 8 bits a pixel in one plane
// (followed by a 769-byte palette at the end) or three planes; the window from (xmin, ymin) to
// (xmax, ymax) inclusive; the bytes a line holds per plane. Every run of the encoded data takes
// two bytes for at most 63 pixels, which bounds the bytes the stated image needs.
bool PcxIsSound(std::FILE* file) {
    unsigned char header[128];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) return false;
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long length = std::ftell(file);
    if (header[0] != 10 || header[2] != 1 || header[3] != 8) return false;
    const unsigned planes = header[65];
    if (planes != 1 && planes != 3) return false;
    const unsigned xmin = Word(header + 4), ymin = Word(header + 6), xmax = Word(header + 8),
                   ymax = Word(header + 10);
    if (xmax < xmin || ymax < ymin) return false;
    const std::uint64_t width = xmax - xmin + 1, height = ymax - ymin + 1;
    const std::uint64_t bytesPerLine = Word(header + 66);
    if (bytesPerLine < width) return false;
    if (width * height * 4 > static_cast<std::uint64_t>(Bitmap::maxSurfaceBytes)) return false;
    const std::uint64_t decoded = bytesPerLine * planes * height;
    const std::uint64_t leastEncoded = 2 * ((decoded + 62) / 63);
    const std::uint64_t palette = planes == 1 ? 769 : 0;
    return length >= 0 && static_cast<std::uint64_t>(length) >= sizeof header + leastEncoded + palette;
}

} // namespace

bool ImageHeaderIsSound(const std::string& path) {
    if (!HasExtension(path, ".pcx")) return true;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return true; // the loader reports a missing file as it always does
    const bool sound = PcxIsSound(file);
    std::fclose(file);
    return sound;
}

} // namespace graphics
