// The image formats bitmaps load from besides the library's own (BMP, LBM, PCX, TGA).
#pragma once

namespace graphics {

// Teaches the library's loader PNG and JPEG files; once, after the library is started.
void RegisterImageFormats();

} // namespace graphics
