// IFF pictures: ILBM (bit planes, 1 to 8 of them with a colour map, or 24 for red, green and blue)
// and PBM (one byte a pixel), plain or ByteRun1 packed.
#include "media/Decoders.h"

namespace media {

namespace {

// Unpacks `count` bytes of ByteRun1 (or plain) data from `at`; false when the data runs out.
bool Unpack(Bytes b, std::size_t& at, std::size_t end, bool packed, std::uint8_t* out, std::size_t count) {
    // The caller's `at` moves along with the reading, so successive calls continue through the
    // data. A packed run does not carry over into the next call: whatever it holds beyond `count`
    // is dropped.
    std::size_t done = 0;
    while (done < count) {
        if (at >= end) return false;
        if (!packed) {
            out[done++] = b[at++];
            continue;
        }
        // The control byte is signed: 2 copies the next 3 bytes, 0xFE (-2) repeats the next byte 3
        // times, and -128 places nothing and only uses itself up.
        const int n = static_cast<std::int8_t>(b[at++]);
        if (n >= 0) {
            for (int i = 0; i <= n; ++i) {
                if (at >= end) return false;
                const std::uint8_t v = b[at++];
                // Literal bytes past `count` are still read, so that `at` ends on the next control
                // byte.
                if (done < count) out[done++] = v;
            }
        } else if (n != -128) {
            if (at >= end) return false;
            const std::uint8_t v = b[at++];
            for (int i = 0; i <= -n && done < count; ++i)
                out[done++] = v;
        }
    }
    return true;
}

} // namespace

bool DecodeLbm(Bytes b, Image& image, std::string& why) {
    image.format = "LBM";
    // This and the size below need 12 bytes to be there. ImageFormatOf has made sure of that by
    // matching the type at offset 8.
    const bool chunky = b[8] == 'P';
    // The declared size leaves out the first 8 bytes. Adding in 64 bits keeps a size near 4 GB
    // from wrapping, and a size past the end of the file is cut to it.
    const std::size_t end = std::min<std::uint64_t>(b.size(), 8 + static_cast<std::uint64_t>(Be32(&b[4])));
    const std::uint8_t* header = nullptr;
    Bytes map;
    std::size_t body = 0, bodyEnd = 0;
    std::uint32_t viewModes = 0;
    // Each chunk is a 4-byte id and a big-endian size, then the data. The walk stops at BODY, so a
    // colour map after it is not used.
    for (std::size_t at = 12; at + 8 <= end;) {
        const std::uint32_t size = Be32(&b[at + 4]);
        const std::size_t data = at + 8;
        const std::size_t chunkEnd = std::min<std::uint64_t>(end, static_cast<std::uint64_t>(data) + size);
        const std::string id(reinterpret_cast<const char*>(&b[at]), 4);
        if (id == "BMHD" && chunkEnd - data >= 20) header = &b[data];
        if (id == "CMAP") map = b.subspan(data, chunkEnd - data);
        if (id == "CAMG" && chunkEnd - data >= 4) viewModes = Be32(&b[data]);
        if (id == "BODY") {
            body = data;
            bodyEnd = chunkEnd;
            break;
        }
        // Data of odd size is followed by a padding byte: a size of 5 moves on by 6.
        at = data + size + (size & 1);
        // Where size_t has 32 bits the sum can wrap; landing before this chunk's data ends the
        // walk instead of repeating it.
        if (at < data) break;
    }
    // Zero can stand for "not found" because the first chunk's data starts at 20.
    if (!header || !body) {
        why = header ? "LBM: no BODY chunk" : "LBM: no BMHD chunk before the BODY";
        return false;
    }
    const unsigned width = Be16(header), height = Be16(header + 2), planes = header[8], masking = header[9],
                   compression = header[10];
    if (compression > 1) {
        why = "LBM: compression " + std::to_string(compression) + " is not supported";
        return false;
    }
    if (viewModes & 0x800) {
        why = "LBM: hold-and-modify pictures are not supported";
        return false;
    }
    const bool rgb = planes == 24;
    if (chunky ? planes != 8 : !(rgb || (planes >= 1 && planes <= 8))) {
        why = "LBM: " + std::to_string(planes) + " planes are not supported";
        return false;
    }
    const bool packed = compression == 1;
    // Rows are padded to 16-bit words: a width of 17 takes 18 bytes when chunky and 4 bytes for
    // each plane otherwise.
    const std::size_t planeBytes = chunky ? (width + 1) / 2 * 2 : (width + 15) / 16 * 2;
    // A mask plane follows the colour planes in each row. It has to be unpacked to stay in step
    // with the data, though the pixel loop does not read it.
    const unsigned stored = chunky ? 1 : planes + (masking == 1 ? 1 : 0);
    // Two packed bytes give at most 128: fewer than that allows cannot hold the picture (checked
    // before anything is allocated).
    const std::uint64_t decoded = static_cast<std::uint64_t>(planeBytes) * stored * height;
    // 100 packed bytes can give at most 6400. A picture with a zero side needs 0 bytes, so it
    // passes here and StartImage refuses it.
    if (static_cast<std::uint64_t>(bodyEnd - body) * (packed ? 64 : 1) < decoded) {
        why = "LBM: the pixels end early (" + std::to_string(bodyEnd - body) + " bytes for " +
              std::to_string(decoded) + " decoded)";
        return false;
    }
    if (!StartImage(image, width, height, !rgb, why)) return false;
    std::vector<std::uint8_t> line(planeBytes * stored);
    std::size_t at = body;
    for (unsigned y = 0; y < height; ++y) {
        if (!Unpack(b, at, bodyEnd, packed, line.data(), line.size())) {
            why = "LBM: the pixels end early, at line " + std::to_string(y);
            return false;
        }
        for (unsigned x = 0; x < width; ++x) {
            if (chunky) {
                image.indices[static_cast<std::size_t>(y) * width + x] = line[x];
                continue;
            }
            std::uint32_t value = 0;
            // Plane p supplies bit p of the value, and a byte's top bit is its leftmost pixel: x =
            // 10 takes byte 1 of the plane's row, shifted right by 5.
            for (unsigned p = 0; p < planes; ++p)
                value |= static_cast<std::uint32_t>(line[p * planeBytes + x / 8] >> (7 - x % 8) & 1) << p;
            if (rgb) {
                std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                out[0] = value & 0xFF;
                out[1] = value >> 8 & 0xFF;
                out[2] = value >> 16 & 0xFF;
                out[3] = 255;
            } else {
                image.indices[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(value);
            }
        }
    }
    if (rgb) return true;
    // Colours missing from the map are black.
    const std::size_t entries = std::min<std::size_t>(map.size() / 3, 256);
    // An incomplete last triple is dropped. Without a CMAP the palette stays empty and
    // ExpandPalette makes every pixel opaque black.
    image.palette.resize(entries * 4);
    for (std::size_t i = 0; i < entries; ++i) {
        for (unsigned c = 0; c < 3; ++c)
            image.palette[i * 4 + c] = map[i * 3 + c];
        image.palette[i * 4 + 3] = 255;
    }
    ExpandPalette(image);
    return true;
}

} // namespace media
