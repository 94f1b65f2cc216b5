// Library bitmaps made from decoded images.
#pragma once
#include <string>

#include "media/Media.h"

struct BITMAP;

namespace graphics {

// A new library bitmap of the image at the current colour depth (alpha kept at 32 bits when the
// image has it). With `alphaAt32Bits`, an image with alpha is made 32-bit whatever the depth;
// with `indices`, a paletted image becomes an 8-bit bitmap of its palette indices. Null when the
// library has no memory.
BITMAP* MakeSurface(const media::Image& image, bool alphaAt32Bits, bool indices);

// The image file as a new library bitmap, the same as MakeSurface(image, alphaAt32Bits, indices)
// of its decoded image; null when it is refused (the media layer reports why) or the library has
// no memory. The pixels are decoded straight into a bitmap's rows, and only one copy of them is
// held at any time.
BITMAP* LoadSurface(const std::string& path, bool alphaAt32Bits = false, bool indices = false);

} // namespace graphics
