// A look at an image file's header before the library reads it: the library's own loaders trust
// the dimensions and sizes a file states, and a corrupt one can crash them.
#pragma once
#include <string>

namespace graphics {

// False when the file is in a format we check (PCX, BMP, TGA, PNG and JPEG, by their names) and its
// header is not one the loader can read safely: a wrong signature, encoding or depth, dimensions
// that are not positive or too large, a palette larger than the library's, lines shorter than the
// image, or fewer bytes than the stated image needs; for PNG, also image data that does not
// decode to its end; for JPEG, Huffman tables with more codes than their lengths allow.
// True for every other file, which the loader itself then accepts or refuses.
bool ImageHeaderIsSound(const std::string& path);

} // namespace graphics
