#include "graphics/ImageFormats.h"

#include <allegro.h>
#include <jpgalleg.h>
#include <loadpng.h>

#include <climits>
#include <cstdio>
#include <vector>

namespace graphics {

namespace {

// The JPEG reader can read a byte or two past the end of the data it decodes when the data ends
// in the middle of an image: the file is handed to it from memory, followed by zero bytes it is
// not told about.
BITMAP* LoadJpeg(const char* path, RGB* palette) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char chunk[64 * 1024];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    const std::size_t size = bytes.size();
    if (failed || size == 0 || size > INT_MAX) return nullptr;
    bytes.resize(size + 16, 0);
    return load_memory_jpg(bytes.data(), static_cast<int>(size), palette);
}

} // namespace

void RegisterImageFormats() {
    register_png_file_type();
    // The library takes the first reader registered for an extension: ours comes before the
    // JPEG addon's own (which also teaches the datafile reader JPEG objects).
    register_bitmap_file_type("jpg", LoadJpeg, save_jpg);
    jpgalleg_init();
}

} // namespace graphics
