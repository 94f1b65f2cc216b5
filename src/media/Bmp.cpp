// BMP of every header version (OS/2 12 and 64 bytes, Windows 40, 52, 56, 108 and 124 bytes):
// 1, 2, 4 and 8-bit paletted, plain or run-length encoded (RLE8, RLE4), 16, 24 and 32-bit with
// the default layouts or bit fields, rows bottom-up or top-down.
#include <algorithm>
#include <bit>

#include "media/Decoders.h"

namespace media {

namespace {

constexpr unsigned plain = 0, rle8 = 1, rle4 = 2, bitFields = 3, alphaBitFields = 6;

// One channel of a bit-field pixel, scaled to 8 bits with rounding.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m) {
        if (!mask) return;
        shift = std::countr_zero(mask);
        max = mask >> shift;
    }
    bool Contiguous() const { return !mask || ((max + 1) & max) == 0; }
    std::uint8_t Of(std::uint32_t pixel, std::uint8_t none) const {
        if (!mask) return none;
        const std::uint64_t v = (pixel & mask) >> shift;
        // 8-bit channels, the common case, need no scaling (and no division per pixel).
        if (max == 255) return static_cast<std::uint8_t>(v);
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

// Walks run-length data from `at`, handing every coded pixel inside the picture to `put` (x, the
// line counted from the first one stored, the index). Returns the line the walk ended on: the
// height once it has passed the last line. Data that stops without its end mark ends the walk
// there.
template <class Put>
long long WalkRunLength(Bytes b, std::size_t at, bool fourBits, long long width, long long height, Put put) {
    long long x = 0, line = 0;
    // How many of `count` pixels from x on fall inside the row (the rest are only passed).
    const auto inside = [&](unsigned count) {
        return x < width ? static_cast<unsigned>(std::min<long long>(count, width - x)) : 0u;
    };
    while (at + 2 <= b.size() && line < height) {
        const unsigned count = b[at], value = b[at + 1];
        at += 2;
        if (count > 0) {
            for (unsigned i = 0, n = inside(count); i < n; ++i)
                put(x + i, line, fourBits ? (i % 2 ? value & 15 : value >> 4) : value);
            x += count;
        } else if (value == 0) {
            x = 0;
            ++line;
        } else if (value == 1) {
            return line;
        } else if (value == 2) {
            if (at + 2 > b.size()) return line;
            x += b[at];
            line += b[at + 1];
            at += 2;
        } else {
            const std::size_t bytes = fourBits ? (value + 1) / 2 : value;
            if (at + bytes > b.size()) return line;
            for (unsigned i = 0, n = inside(value); i < n; ++i)
                put(x + i, line, fourBits ? (i % 2 ? b[at + i / 2] & 15 : b[at + i / 2] >> 4) : b[at + i]);
            x += value;
            at += (bytes + 1) / 2 * 2; // absolute runs are padded to a whole word
        }
    }
    return std::min(line, height);
}

// Walks the run-length data into the indices; pixels it does not reach have index 0.
void DecodeRunLength(Bytes b, std::size_t at, bool fourBits, bool topDown, Image& image) {
    std::fill(image.indices.begin(), image.indices.end(), 0);
    const long long width = image.width, height = image.height;
    WalkRunLength(b, at, fourBits, width, height, [&](long long x, long long line, unsigned index) {
        const long long row = topDown ? line : height - 1 - line;
        image.indices[row * width + x] = static_cast<std::uint8_t>(index);
    });
}

} // namespace

bool DecodeBmp(Bytes b, Image& image, std::string& why) {
    image.format = "BMP";
    if (b.size() < 18) {
        why = "BMP: the header ends early";
        return false;
    }
    const std::uint32_t offset = Le32(&b[10]), headerSize = Le32(&b[14]);
    const bool os2 = headerSize == 12;
    if (!os2 && (headerSize < 16 || headerSize > 124)) {
        why = "BMP: a " + std::to_string(headerSize) + "-byte header is not one we know";
        return false;
    }
    if (b.size() < 14 + std::max<std::uint32_t>(headerSize, 16)) {
        why = "BMP: the header ends early";
        return false;
    }
    const std::uint8_t* h = &b[14];
    std::int64_t width = 0, height = 0;
    unsigned bits = 0, compression = plain, used = 0;
    if (os2) {
        width = Le16(h + 4);
        height = Le16(h + 6);
        bits = Le16(h + 10);
    } else {
        width = static_cast<std::int32_t>(Le32(h + 4));
        height = static_cast<std::int32_t>(Le32(h + 8));
        bits = Le16(h + 14);
        if (headerSize >= 20) compression = Le32(h + 16);
        if (headerSize >= 36) used = Le32(h + 32);
    }
    // OS/2's own headers number their compressions differently: their 3 and 4 (Huffman and
    // 24-bit run-length) are refused below with the rest.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    const std::string where = " with a " + std::to_string(headerSize) + "-byte header";
    if (width <= 0) {
        why = "BMP: the width " + std::to_string(width) + " is not positive";
        return false;
    }
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        why = "BMP: " + std::to_string(bits) + " bits a pixel are not supported";
        return false;
    }
    const bool runLength = compression == rle8 || compression == rle4;
    const bool fields = compression == bitFields || compression == alphaBitFields;
    if ((compression != plain && !runLength && !fields) || (compression == rle8 && bits != 8) ||
        (compression == rle4 && bits != 4) || (fields && bits != 16 && bits != 32) || (runLength && os2)) {
        why = "BMP: compression " + std::to_string(compression) + " at " + std::to_string(bits) +
              " bits a pixel" + where + " is not supported";
        return false;
    }
    const bool paletted = bits <= 8;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (offset >= b.size()) {
        why = "BMP: the pixels start past the end of the file";
        return false;
    }
    // Checked before anything is allocated: a damaged size must not cost a huge buffer first.
    if (!runLength && width <= static_cast<std::int64_t>(maxPixels) &&
        height <= static_cast<std::int64_t>(maxPixels) && stride * height > b.size() - offset) {
        why = "BMP: the pixels end early (" + std::to_string(b.size() - offset) + " of " +
              std::to_string(stride * height) + " bytes)";
        return false;
    }
    // Runs give at most 255 pixels for every 2 bytes; a picture larger than that must be walked
    // to its last line by ends of lines and deltas (which may skip any part of it), else its data
    // stops before most of it, and it is refused before anything is allocated.
    const std::uint64_t area = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (runLength && area <= maxPixels && area > (b.size() - offset) / 2 * 255) {
        const long long reached = WalkRunLength(b, offset, compression == rle4, width, height,
                                                [](long long, long long, unsigned) {});
        if (reached < height - 1) {
            why = "BMP: the run-length data ends at line " + std::to_string(reached + 1) + " of " +
                  std::to_string(height);
            return false;
        }
    }
    if (!StartImage(image, width, height, paletted, why)) return false;

    // Masks: in the header from 52 bytes on, else right after a 40-byte one.
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::size_t afterHeader = 14 + headerSize;
    if (fields) {
        const unsigned count = compression == alphaBitFields ? 4 : 3;
        const bool inHeader = headerSize >= 52;
        const std::size_t at = inHeader ? 14 + 40 : afterHeader;
        if (at + 4 * count > b.size()) {
            why = "BMP: the bit fields end early";
            return false;
        }
        for (unsigned i = 0; i < count; ++i)
            masks[i] = Le32(&b[at + 4 * i]);
        if (headerSize >= 56 && compression == bitFields) masks[3] = Le32(&b[14 + 52]);
        if (!inHeader) afterHeader += 4 * count;
    } else if (bits == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bits >= 24) {
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    if (!red.Contiguous() || !green.Contiguous() || !blue.Contiguous() || !alpha.Contiguous()) {
        why = "BMP: bit fields that are not one run of bits are not supported";
        return false;
    }

    if (paletted) {
        // The table lies between the headers and the pixels; a file may say how many entries it
        // uses, else it holds one for every value a pixel can take.
        const unsigned entryBytes = os2 ? 3 : 4;
        std::size_t entries = used ? used : 1u << bits;
        entries = std::min<std::size_t>(entries, 256);
        const std::size_t end = std::min<std::size_t>(offset > afterHeader ? offset : b.size(), b.size());
        if (end > afterHeader)
            entries = std::min(entries, (end - afterHeader) / entryBytes);
        else
            entries = 0;
        image.palette.resize(entries * 4);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = &b[afterHeader + i * entryBytes];
            image.palette[i * 4] = e[2];
            image.palette[i * 4 + 1] = e[1];
            image.palette[i * 4 + 2] = e[0];
            image.palette[i * 4 + 3] = 255;
        }
    }

    if (runLength) {
        DecodeRunLength(b, offset, compression == rle4, topDown, image);
        ExpandPalette(image);
        return true;
    }
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = &b[offset + (topDown ? y : height - 1 - y) * stride];
        if (paletted) {
            std::uint8_t* out = &image.indices[y * width];
            const unsigned perByte = 8 / bits, valueMask = (1u << bits) - 1;
            for (std::int64_t x = 0; x < width; ++x) {
                const unsigned shift = 8 - bits * (x % perByte + 1);
                out[x] = static_cast<std::uint8_t>(row[x / perByte] >> shift & valueMask);
            }
            continue;
        }
        std::uint8_t* out = &image.rgba[y * width * 4];
        const unsigned bytes = bits / 8;
        if (bits == 24 && !fields) { // the common layout, blue, green, red: no masks to apply
            for (std::int64_t x = 0; x < width; ++x, out += 4, row += 3) {
                out[0] = row[2];
                out[1] = row[1];
                out[2] = row[0];
                out[3] = 255;
            }
            continue;
        }
        for (std::int64_t x = 0; x < width; ++x, out += 4) {
            const std::uint8_t* p = row + x * bytes;
            const std::uint32_t pixel = bytes == 2   ? Le16(p)
                                        : bytes == 3 ? p[0] | p[1] << 8 | p[2] << 16
                                                     : Le32(p);
            out[0] = red.Of(pixel, 0);
            out[1] = green.Of(pixel, 0);
            out[2] = blue.Of(pixel, 0);
            out[3] = alpha.Of(pixel, 255);
        }
    }
    if (paletted) {
        ExpandPalette(image);
    } else if (masks[3]) {
        image.hasAlpha = true;
        OpaqueWhenAlphaUnused(image);
    }
    if (bits == 16) image.note = "16-bit pixels scaled to 8 bits a channel";
    return true;
}

} // namespace media
