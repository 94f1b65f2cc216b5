#include "graphics/ImageFormats.h"

#include <allegro.h>
#include <jpgalleg.h>
#include <loadpng.h>

namespace graphics {

void RegisterImageFormats() {
    register_png_file_type();
    jpgalleg_init();
}

} // namespace graphics
