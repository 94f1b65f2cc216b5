#include "graphics/ImageSurface.h"

#include <allegro.h>

#include <cstring>

namespace graphics {

BITMAP* MakeSurface(const media::Image& image, bool alphaAt32Bits, bool indices) {
    const int w = image.width, h = image.height;
    if (indices && !image.indices.empty()) {
        BITMAP* surface = create_bitmap_ex(8, w, h);
        if (!surface) return nullptr;
        for (int y = 0; y < h; ++y)
            std::memcpy(surface->line[y], &image.indices[static_cast<std::size_t>(y) * w], w);
        return surface;
    }
    const int depth = get_color_depth();
    const bool direct = depth == 32 || (alphaAt32Bits && image.hasAlpha);
    BITMAP* full = create_bitmap_ex(32, w, h);
    if (!full) return nullptr;
    // Opaque images leave the alpha byte 0, as the library's own colours do.
    const bool alpha = image.hasAlpha;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = &image.rgba[static_cast<std::size_t>(y) * w * 4];
        auto* out = reinterpret_cast<std::uint32_t*>(full->line[y]);
        for (int x = 0; x < w; ++x, p += 4)
            out[x] = alpha ? makeacol32(p[0], p[1], p[2], p[3]) : makecol32(p[0], p[1], p[2]);
    }
    if (direct) return full;
    BITMAP* converted = create_bitmap(w, h);
    if (converted) blit(full, converted, 0, 0, 0, 0, w, h);
    destroy_bitmap(full);
    return converted;
}

} // namespace graphics
