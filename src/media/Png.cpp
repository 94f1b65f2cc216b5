// PNG through libpng, without any gamma or colour-space transform: the stored values come out
// as they are, 16-bit channels rounded to 8 bits, paletted images kept with their indices.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "media/Decoders.h"

namespace media {

namespace {

// State shared by the libpng callbacks. DecodePng passes one Reader both as the error pointer and
// as the read pointer, so OnRead advances `at` and OnError leaves its text where DecodePng finds
// it after the png struct is gone.
struct Reader {
    Bytes bytes;
    std::size_t at = 0;
    std::string error;
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    // The text is copied before the jump, since libpng may have built it in a buffer on the stack
    // that the jump discards.
    static_cast<Reader*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // `at` never passes the size, so the subtraction cannot wrap. With 100 bytes and `at` at 96, a
    // request for 8 exceeds the 4 left, and png_error does not return, so the copy below stays
    // within the input.
    if (length > reader->bytes.size() - reader->at) png_error(png, "the file ends early");
    std::memcpy(out, reader->bytes.data() + reader->at, length);
    reader->at += length;
}

// Everything between setjmp and the end lives outside this frame (the caller's image and rows),
// so a long jump back leaves nothing behind but what the caller frees.
bool Read(png_structp png, png_infop info, std::size_t fileBytes, Image& image, std::vector<png_bytep>& rows,
          std::string& why) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    const bool paletted = colourType == PNG_COLOR_TYPE_PALETTE;
    // Deflate gives at most 1032 bytes for every byte it reads (a 258-byte copy in two bits), so a
    // file too short for the rows it declares is refused before anything is allocated.
    const std::uint64_t rowBytes =
        (static_cast<std::uint64_t>(width) * png_get_channels(png, info) * depth + 7) / 8;
    const std::uint64_t decoded = height * (1 + rowBytes);
    if (width <= maxPixels && height <= maxPixels && decoded > static_cast<std::uint64_t>(fileBytes) * 1032) {
        why = "PNG: the pixels end early (" + std::to_string(fileBytes) + " bytes for " +
              std::to_string(decoded) + " decoded)";
        return false;
    }
    if (!StartImage(image, width, height, paletted, why)) return false;

    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (paletted) {
        png_set_packing(png);
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &entries, &count);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (transparent) png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
        image.palette.resize(static_cast<std::size_t>(count) * 4);
        for (int i = 0; i < count; ++i) {
            image.palette[i * 4] = entries[i].red;
            image.palette[i * 4 + 1] = entries[i].green;
            image.palette[i * 4 + 2] = entries[i].blue;
            image.palette[i * 4 + 3] = i < alphaCount ? alpha[i] : 255;
        }
    } else {
        if (depth == 16) {
            png_set_scale_16(png);
            image.note = "16-bit channels rounded to 8 bits";
        }
        if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (transparent) png_set_tRNS_to_alpha(png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        if (!(colourType & PNG_COLOR_MASK_ALPHA) && !transparent) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        image.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || transparent;
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    std::uint8_t* base = paletted ? image.indices.data() : image.rgba.data();
    const std::size_t stride = paletted ? image.width : static_cast<std::size_t>(image.width) * 4;
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = base + y * stride;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool DecodePng(Bytes bytes, Image& image, std::string& why) {
    image.format = "PNG";
    // The library reads each chunk before the pixels whole, into memory of the size the chunk
    // declares (its own limit on that only warns): a chunk longer than the rest of the file is
    // refused before that memory is asked for.
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = Be32(&bytes[at]);
        const std::string name(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        if (name == "IDAT") break;
        if (length > bytes.size() - at - 8) {
            why = "PNG: the " + name + " chunk ends past the end of the file";
            return false;
        }
        at += std::size_t{12} + length;
    }
    Reader reader{bytes, 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
    if (!png) {
        why = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    bool done = false;
    std::vector<png_bytep> rows;
    if (info) {
        png_set_read_fn(png, &reader, OnRead);
        // Ancillary chunks (text, profiles) are small in any real image.
        png_set_chunk_malloc_max(png, 8 << 20);
        png_set_user_limits(png, 1u << 20, 1u << 20);
        done = Read(png, info, bytes.size(), image, rows, why);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!done) {
        if (why.empty()) why = "PNG: " + (reader.error.empty() ? std::string("out of memory") : reader.error);
        return false;
    }
    if (!image.indices.empty()) ExpandPalette(image);
    return true;
}

} // namespace media
