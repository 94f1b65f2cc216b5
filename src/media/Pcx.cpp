// PCX: run-length encoded lines of 1, 2, 4 or 8 bits a pixel in one plane, 1 bit in four planes
// (16 colours) and 8 bits in three or four planes (RGB, RGBA).
#include <cstring>

#include "media/Decoders.h"

namespace media {

bool DecodePcx(Bytes b, Image& image, std::string& why) {
    image.format = "PCX";
    const std::uint8_t* h = b.data();
    const unsigned bits = h[3], planes = h[65], lineBytes = Le16(h + 66);
    const unsigned xmin = Le16(h + 4), ymin = Le16(h + 6), xmax = Le16(h + 8), ymax = Le16(h + 10);
    if (xmax < xmin || ymax < ymin) {
        why = "PCX: the window's corners are reversed";
        return false;
    }
    const bool paletted = planes == 1 || (bits == 1 && planes == 4);
    const bool rgb = bits == 8 && (planes == 3 || planes == 4);
    if (!paletted && !rgb) {
        why = "PCX: " + std::to_string(bits) + " bits in " + std::to_string(planes) +
              " planes are not supported";
        return false;
    }
    const std::uint64_t width = xmax - xmin + 1, height = ymax - ymin + 1;
    if (static_cast<std::uint64_t>(lineBytes) * 8 < width * bits) {
        why = "PCX: lines of " + std::to_string(lineBytes) + " bytes are shorter than the image";
        return false;
    }
    // A run of encoded data gives at most 63 bytes: fewer bytes than that allows cannot hold the
    // picture (checked before anything is allocated).
    const std::uint64_t decoded = static_cast<std::uint64_t>(lineBytes) * planes * height;
    if ((b.size() - 128) * (h[2] == 1 ? 63 : 1) < decoded) {
        why = "PCX: the pixels end early (" + std::to_string(b.size() - 128) + " bytes for " +
              std::to_string(decoded) + " decoded)";
        return false;
    }
    if (!StartImage(image, width, height, paletted, why)) return false;

    // The encoded data runs on from line to line; every line holds lineBytes for each plane.
    const bool encoded = h[2] == 1;
    const std::size_t scanBytes = static_cast<std::size_t>(lineBytes) * planes;
    std::vector<std::uint8_t> scan(scanBytes);
    std::size_t at = 128;
    unsigned run = 0;
    std::uint8_t value = 0;
    for (std::uint64_t y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < scanBytes; ++i) {
            if (run == 0) {
                if (at >= b.size()) {
                    why = "PCX: the pixels end early, at line " + std::to_string(y);
                    return false;
                }
                value = b[at++];
                run = 1;
                if (encoded && value >= 0xC0) {
                    run = value & 0x3F;
                    if (at >= b.size()) {
                        why = "PCX: the pixels end early, at line " + std::to_string(y);
                        return false;
                    }
                    value = b[at++];
                    if (run == 0) { // an empty run: nothing to place
                        --i;
                        continue;
                    }
                }
            }
            scan[i] = value;
            --run;
        }
        if (rgb) {
            std::uint8_t* out = &image.rgba[y * width * 4];
            for (std::uint64_t x = 0; x < width; ++x) {
                for (unsigned c = 0; c < planes; ++c)
                    out[x * 4 + c] = scan[c * lineBytes + x];
                if (planes == 3) out[x * 4 + 3] = 255;
            }
            continue;
        }
        std::uint8_t* out = &image.indices[y * width];
        for (std::uint64_t x = 0; x < width; ++x) {
            unsigned index = 0;
            if (planes == 4) {
                for (unsigned p = 0; p < 4; ++p)
                    index |= (scan[p * lineBytes + x / 8] >> (7 - x % 8) & 1) << p;
            } else {
                const unsigned perByte = 8 / bits;
                index = scan[x / perByte] >> (8 - bits * (x % perByte + 1)) & ((1u << bits) - 1);
            }
            out[x] = static_cast<std::uint8_t>(index);
        }
    }
    if (rgb) {
        if (planes == 4) {
            image.hasAlpha = true;
            OpaqueWhenAlphaUnused(image);
        }
        return true;
    }

    // 256 colours follow the pixels after a byte 12 at the end of the file; fewer come from the
    // header's 16-entry table, and a one-bit picture without one is black and white.
    image.palette.assign(256 * 4, 255);
    if (bits == 8) {
        const bool atEnd = b.size() >= 128 + 769 && b[b.size() - 769] == 12;
        for (unsigned i = 0; i < 256; ++i)
            for (unsigned c = 0; c < 3; ++c)
                image.palette[i * 4 + c] =
                    atEnd ? b[b.size() - 768 + i * 3 + c] : static_cast<std::uint8_t>(i);
    } else if (bits == 1 && planes == 1) {
        std::memset(image.palette.data(), 0, 3);
    } else {
        for (unsigned i = 0; i < 16; ++i)
            for (unsigned c = 0; c < 3; ++c)
                image.palette[i * 4 + c] = h[16 + i * 3 + c];
    }
    ExpandPalette(image);
    return true;
}

} // namespace media
