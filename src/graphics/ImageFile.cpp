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

std::uint32_t Long(const unsigned char* bytes) {
    return Word(bytes) | (static_cast<std::uint32_t>(Word(bytes + 2)) << 16);
}

long FileLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    return std::ftell(file);
}

bool FitsASurface(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 &&
           width * height * 4 <= static_cast<std::uint64_t>(Bitmap::maxSurfaceBytes);
}

// The 128-byte PCX header: signature 10, run-length encoding 1, 8 bits a pixel in one plane
// (followed by a 769-byte palette at the end) or three planes; the window from (xmin, ymin) to
// (xmax, ymax) inclusive; the bytes a line holds per plane. Every run of the encoded data takes
// two bytes for at most 63 pixels, which bounds the bytes the stated image needs.
bool PcxIsSound(std::FILE* file) {
    unsigned char header[128];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) return false;
    const long length = FileLength(file);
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

// The BMP headers: "BM", the offset of the pixels, then an OS/2 (12-byte) or Windows (40 bytes or
// more) information header with the size, 1, 4, 8, 16, 24 or 32 bits a pixel and plain,
// run-length or bit-field encoding. The palette between the headers and the pixels holds at most
// 256 entries, and plain pixels (rows padded to four bytes) must all be in the file.
bool BmpIsSound(std::FILE* file) {
    unsigned char header[54] = {};
    if (std::fread(header, 1, 26, file) != 26) return false;
    if (header[0] != 'B' || header[1] != 'M') return false;
    const std::uint32_t offset = Long(header + 10), infoSize = Long(header + 14);
    std::uint64_t width = 0, height = 0;
    unsigned bits = 0, compression = 0, entryBytes = 4;
    if (infoSize == 12) {
        width = Word(header + 18);
        height = Word(header + 20);
        bits = Word(header + 24);
        entryBytes = 3;
    } else if (infoSize >= 40) {
        if (std::fread(header + 26, 1, 28, file) != 28) return false;
        const auto signedHeight = static_cast<std::int32_t>(Long(header + 22));
        width = static_cast<std::int32_t>(Long(header + 18)) > 0 ? Long(header + 18) : 0;
        height = signedHeight < 0 ? -static_cast<std::int64_t>(signedHeight) : signedHeight;
        bits = Word(header + 28);
        compression = Long(header + 30);
    } else {
        return false;
    }
    if (!FitsASurface(width, height)) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (compression > 3) return false;
    const long length = FileLength(file);
    if (length < 0 || offset > static_cast<std::uint64_t>(length) || offset < 14 + infoSize) return false;
    if (bits <= 8 && (offset - 14 - infoSize) / entryBytes > 256) return false;
    if (compression != 0 && compression != 3) return true; // run-length data stops where it ends
    const std::uint64_t row = (width * bits + 31) / 32 * 4;
    return static_cast<std::uint64_t>(length) - offset >= row * height;
}

// The 18-byte TGA header: an identifier length, a colour map (type 0 or 1, first entry, entry
// count, bits an entry), the image type (1-3 plain, 9-11 run-length), the size and 8, 15, 16, 24
// or 32 bits a pixel. The colour map fits the library's 256 entries, and the pixels must be in the
// file: all of them when plain, one packet for every 128 pixels at the least when run-length.
bool TgaIsSound(std::FILE* file) {
    unsigned char header[18];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) return false;
    const unsigned identifier = header[0], mapType = header[1], type = header[2];
    const unsigned mapFirst = Word(header + 3), mapLength = Word(header + 5), mapBits = header[7];
    const std::uint64_t width = Word(header + 12), height = Word(header + 14);
    const unsigned bits = header[16];
    if (mapType > 1 || (type > 3 && type < 9) || type > 11 || type == 0) return false;
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
    if (!FitsASurface(width, height)) return false;
    std::uint64_t mapBytes = 0;
    if (mapType == 1) {
        if (mapFirst + mapLength > 256) return false;
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
        mapBytes = static_cast<std::uint64_t>(mapLength) * ((mapBits + 7) / 8);
    }
    const long length = FileLength(file);
    const std::uint64_t pixelBytes = (bits + 7) / 8, pixels = width * height;
    const std::uint64_t least = type < 9 ? pixels * pixelBytes : (pixels + 127) / 128 * (1 + pixelBytes);
    return length >= 0 && static_cast<std::uint64_t>(length) >= sizeof header + identifier + mapBytes + least;
}

} // namespace

bool ImageHeaderIsSound(const std::string& path) {
    bool (*check)(std::FILE*) = nullptr;
    if (HasExtension(path, ".pcx"))
        check = PcxIsSound;
    else if (HasExtension(path, ".bmp"))
        check = BmpIsSound;
    else if (HasExtension(path, ".tga"))
        check = TgaIsSound;
    if (!check) return true;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return true; // the loader reports a missing file as it always does
    const bool sound = check(file);
    std::fclose(file);
    return sound;
}

} // namespace graphics
