#include "graphics/ImageSurface.h"

#include <allegro.h>

#include <algorithm>
#include <cstring>

namespace graphics {

namespace {

// Turns rows of red, green, blue, alpha bytes into the library's 32-bit pixels, which may be the
// same memory. Opaque images leave the alpha byte 0, as the library's own colours do. With
// `maskTransparent`, a fully transparent pixel becomes the mask colour, which masked drawing skips
// and which, with alpha 0, blends to nothing.
void PackRows(const std::uint8_t* rgba, BITMAP* surface, int firstRow, int rows, bool alpha,
              bool maskTransparent) {
    const unsigned red = _rgb_r_shift_32, green = _rgb_g_shift_32, blue = _rgb_b_shift_32,
                   opacity = _rgb_a_shift_32;
    const std::size_t w = static_cast<std::size_t>(surface->w);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* p = rgba + (static_cast<std::size_t>(firstRow) + y) * w * 4;
        auto* out = reinterpret_cast<std::uint32_t*>(surface->line[y]);
        for (std::size_t x = 0; x < w; ++x, p += 4) {
            const std::uint32_t r = p[0], g = p[1], b = p[2], a = alpha ? p[3] : 0;
            out[x] = alpha && maskTransparent && a == 0 ? MASK_COLOR_32
                                                        : r << red | g << green | b << blue | a << opacity;
        }
    }
}

// True when the bitmap's rows follow one another in one block, as memory bitmaps' do.
bool Contiguous(const BITMAP* surface) {
    const std::size_t rowBytes = static_cast<std::size_t>(surface->w) * 4;
    return surface->line[surface->h - 1] - surface->line[0] ==
           static_cast<std::ptrdiff_t>(rowBytes * (surface->h - 1));
}

} // namespace

BITMAP* MakeSurface(const media::Image& image, bool alphaAt32Bits, bool indices, bool maskTransparent) {
    const int w = image.width, h = image.height;
    if (indices && !image.indices.empty()) {
        BITMAP* surface = create_bitmap_ex(8, w, h);
        if (!surface) return nullptr;
        for (int y = 0; y < h; ++y)
            std::memcpy(surface->line[y], &image.indices[static_cast<std::size_t>(y) * w], w);
        return surface;
    }
    const bool alpha = image.hasAlpha;
    if (get_color_depth() == 32 || (alphaAt32Bits && alpha)) {
        BITMAP* surface = create_bitmap_ex(32, w, h);
        if (surface) PackRows(image.rgba.data(), surface, 0, h, alpha, maskTransparent);
        return surface;
    }
    // Other depths: the library converts from 32 bits (its colour mapping, mask colour and all),
    // through a strip of a few rows at a time.
    BITMAP* surface = create_bitmap(w, h);
    if (!surface) return nullptr;
    const int stripRows = std::clamp((256 << 10) / (w * 4), 1, h);
    BITMAP* strip = create_bitmap_ex(32, w, stripRows);
    if (!strip) {
        destroy_bitmap(surface);
        return nullptr;
    }
    for (int y = 0; y < h; y += stripRows) {
        const int rows = std::min(stripRows, h - y);
        PackRows(image.rgba.data(), strip, y, rows, alpha, maskTransparent);
        blit(strip, surface, 0, 0, 0, y, w, rows);
    }
    destroy_bitmap(strip);
    return surface;
}

BITMAP* LoadSurface(const std::string& path, bool alphaAt32Bits, bool indices, bool maskTransparent) {
    // The pixels are decoded into a 32-bit bitmap of their own, which is the result when the image
    // stays at 32 bits; otherwise the bitmap made from them replaces it, so that the image's
    // red, green, blue and alpha are never held twice.
    media::Image image;
    BITMAP* placed = nullptr;
    const media::Place place = [&placed](int w, int h) -> std::uint8_t* {
        if (placed) destroy_bitmap(placed);
        placed = create_bitmap_ex(32, w, h);
        if (placed && !Contiguous(placed)) {
            destroy_bitmap(placed);
            placed = nullptr;
        }
        return placed ? placed->line[0] : nullptr;
    };
    if (!media::LoadImage(path, image, place)) {
        if (placed) destroy_bitmap(placed);
        return nullptr;
    }
    const bool asIndices = indices && !image.indices.empty();
    const bool at32Bits = get_color_depth() == 32 || (alphaAt32Bits && image.hasAlpha);
    // Without a bitmap of its own (the library had no memory, or rows apart) the image kept its
    // pixels, and they are copied as any image's.
    if (!placed || image.rgba.data() != placed->line[0]) {
        if (placed) destroy_bitmap(placed);
        return MakeSurface(image, alphaAt32Bits, indices, maskTransparent);
    }
    if (!asIndices && at32Bits) {
        PackRows(image.rgba.data(), placed, 0, placed->h, image.hasAlpha, maskTransparent);
        return placed;
    }
    if (asIndices) {
        // Only the indices are used: the colours go before the 8-bit bitmap is made.
        destroy_bitmap(placed);
        image.rgba = {};
        return MakeSurface(image, alphaAt32Bits, indices, maskTransparent);
    }
    BITMAP* surface = MakeSurface(image, alphaAt32Bits, indices, maskTransparent);
    destroy_bitmap(placed);
    return surface;
}

BITMAP* LoadSurfaceWithAlpha(const std::string& path) {
    return LoadSurface(path, true, false, true);
}

} // namespace graphics
