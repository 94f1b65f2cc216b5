// Library bitmaps made from decoded images.
#pragma once
#include <string>

#include "media/Media.h"

struct BITMAP;

namespace graphics {

// A new library bitmap of the image at the current colour depth (alpha kept at 32 bits when the
// image has it). With `alphaAt32Bits`, an image with alpha is made 32-bit whatever the depth;
// with `indices`, a paletted image becomes an 8-bit bitmap of its palette indices. With
// `maskTransparent`, fully transparent pixels of an image with alpha become the mask colour, so
// that masked drawing leaves them out. Null when the library has no memory.
BITMAP* MakeSurface(const media::Image& image, bool alphaAt32Bits, bool indices,
                    bool maskTransparent = false);

// The image file as a new library bitmap, the same as MakeSurface(image, alphaAt32Bits, indices,
// maskTransparent) of its decoded image; null when it is refused (the media layer reports why) or
// the library has no memory. The pixels are decoded straight into a bitmap's rows, and only one
// copy of them is held at any time.
BITMAP* LoadSurface(const std::string& path, bool alphaAt32Bits = false, bool indices = false,
                    bool maskTransparent = false);

// The image file as MakeSurface(image, true, false, true) makes it: alpha kept at 32 bits whatever
// the depth, fully transparent pixels the mask colour. Null as for LoadSurface.
BITMAP* LoadSurfaceWithAlpha(const std::string& path);

} // namespace graphics
