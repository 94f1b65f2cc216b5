#include "graphics/ImageFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <png.h>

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

// The library's run-length BMP decoders write wherever the data sends them. The data is walked
// here as they walk it (a byte past the end reads as 255, as theirs does) and the file accepted
// only when every pixel it writes is inside the image.
class RunReader {
  public:
    explicit RunReader(std::FILE* file) : file(file) {}
    unsigned Byte() {
        const int c = std::getc(file);
        return c == EOF ? 255 : static_cast<unsigned>(c);
    }

  private:
    std::FILE* file;
};

bool RunLengthStaysInside(std::FILE* file, std::uint32_t offset, std::int64_t width, std::int64_t height,
                          bool fourBits) {
    if (std::fseek(file, offset, SEEK_SET) != 0) return false;
    RunReader in(file);
    std::int64_t line = height - 1;
    const auto put = [&](std::int64_t pos) { return line >= 0 && line < height && pos >= 0 && pos < width; };
    bool endOfPicture = false;
    while (!endOfPicture) {
        std::int64_t pos = 0;
        bool endOfLine = false;
        while (!endOfLine && !endOfPicture) {
            const unsigned count = in.Byte(), value = in.Byte();
            if (count > 0) {
                for (unsigned j = 0; j < count; ++j)
                    if (!put(pos++)) return false;
            } else if (value == 0) {
                endOfLine = true;
            } else if (value == 1) {
                endOfPicture = true;
            } else if (value == 2) {
                pos += in.Byte();
                line -= in.Byte();
            } else {
                for (unsigned j = 0; j < value; ++j) {
                    if (!fourBits || j % 4 == 0) in.Byte();
                    if (fourBits && j % 4 == 0) in.Byte();
                    if (!put(pos++)) return false;
                }
                if (!fourBits && value % 2 == 1) in.Byte();
            }
            if (pos - 1 > width) endOfLine = true;
        }
        if (--line < 0) endOfPicture = true;
    }
    return true;
}

// The BMP headers: "BM", the offset of the pixels, then an OS/2 (12-byte) or Windows (40 bytes or
// more) information header with the size, 1, 4, 8, 16, 24 or 32 bits a pixel and plain,
// run-length or bit-field encoding. The palette between the headers and the pixels holds at most
// 256 entries, plain pixels (rows padded to four bytes) must all be in the file, and run-length
// data must stay inside the image.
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
        // Rows stored top down (a negative height) are not read: the library takes the height
        // as a 32-bit unsigned value and makes a bitmap of a negative size from it.
        width = static_cast<std::int32_t>(Long(header + 18)) > 0 ? Long(header + 18) : 0;
        height = static_cast<std::int32_t>(Long(header + 22)) > 0 ? Long(header + 22) : 0;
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
    if (compression == 1 || compression == 2)
        return RunLengthStaysInside(file, offset, static_cast<std::int64_t>(width),
                                    static_cast<std::int64_t>(height), compression == 2);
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

// The PNG reader the library uses leaks the bitmap it has made when the image data turns out to be
// corrupt, and does not check that the bitmap could be made: a PNG is read once through the PNG
// library the way that reader reads it (same transformations, one line at a time into a scratch
// line), and only a file whose size fits a surface and that reads to its end without an error
// is handed on. Warnings are not printed.
[[noreturn]] void PngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

bool PngReadsCleanly(png_structp png, png_infop info) {
    png_bytep volatile line = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(line);
        return false;
    }
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (!FitsASurface(width, height)) {
        std::free(line);
        return false;
    }
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    line = static_cast<png_bytep>(std::malloc(png_get_rowbytes(png, info)));
    if (!line) png_longjmp(png, 1);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, line, nullptr);
    png_read_end(png, info);
    std::free(line);
    return true;
}

bool PngIsSound(std::FILE* file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    bool sound = false;
    if (info) {
        png_init_io(png, file);
        sound = PngReadsCleanly(png, info);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return sound;
}

// The JPEG reader fills its Huffman tables without checking that the code lengths a table states
// fit the code space: too many codes of one length write past the table. Every table of the file
// (before and after the start of the scans) is checked here first.
bool JpegIsSound(std::FILE* file) {
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const std::size_t size = bytes.size();
    if (size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return true; // not one: the reader says so
    std::size_t at = 2;
    while (at < size) {
        if (bytes[at] != 0xFF) { // entropy-coded data: on to the next marker
            ++at;
            continue;
        }
        while (at < size && bytes[at] == 0xFF)
            ++at;
        if (at >= size) break;
        const unsigned marker = bytes[at++];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        if (marker == 0xD9) break;
        if (at + 2 > size) break;
        const std::size_t end = at + (bytes[at] << 8 | bytes[at + 1]);
        if (marker == 0xC4) {
            // The reader takes at least one table from a segment, also an empty one, and reads a
            // table to its end even past the segment: each must lie wholly inside it.
            std::size_t p = at + 2;
            do {
                if (p + 17 > end || end > size) return false;
                std::uint64_t code = 0, values = 0;
                for (unsigned length = 0; length < 16; ++length) {
                    const unsigned count = bytes[p + 1 + length];
                    if (code + count > (1u << (length + 1))) return false;
                    code = (code + count) << 1;
                    values += count;
                }
                p += 17 + values;
                if (p > end) return false;
            } while (p < end);
        }
        at = end;
    }
    return true;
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
    else if (HasExtension(path, ".png"))
        check = PngIsSound;
    else if (HasExtension(path, ".jpg"))
        check = JpegIsSound;
    if (!check) return true;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return true; // the loader reports a missing file as it always does
    const bool sound = check(file);
    std::fclose(file);
    return sound;
}

} // namespace graphics
