// Pictures written as PNG through libpng's simple writer, into a new file only.
#include <png.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "media/Media.h"

#ifndef O_BINARY
#define O_BINARY 0 // only Windows tells text files from binary ones
#endif

namespace media {

bool WriteNewPng(const std::string& path, int width, int height, const std::uint8_t* rgb, std::string& why) {
    // Created exclusively: an existing file is never overwritten, whoever made it meanwhile.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0644);
    std::FILE* file = descriptor < 0 ? nullptr : ::fdopen(descriptor, "wb");
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_stdio(&image, file, 0, rgb, width * 3, nullptr) != 0;
    if (!written) why = image.message;
    png_image_free(&image);
    if (std::fclose(file) != 0 && written) {
        why = std::strerror(errno);
        std::remove(path.c_str());
        return false;
    }
    if (!written) std::remove(path.c_str());
    return written;
}

} // namespace media
