// Library bitmaps made from decoded images.
#pragma once

#include "media/Media.h"

struct BITMAP;

namespace graphics {

// A new library bitmap of the image at the current colour depth (alpha kept at 32 bits when the
// image has it). With `alphaAt32Bits`, an image with alpha is made 32-bit whatever the depth;
// with `indices`, a paletted image becomes an 8-bit bitmap of its palette indices. Null when the
// library has no memory.
BITMAP* MakeSurface(const media::Image& image, bool alphaAt32Bits, bool indices);

} // namespace graphics
