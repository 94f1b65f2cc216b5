/*
 * Cuts numbered tile regions out of one image and draws them onto an Allegro bitmap. The image is
 * either a surface loaded and owned here or a borrowed Bitmap whose lifeline is checked at every
 * draw. The constructors scan it once for alpha, and that stored answer, together with the colour
 * depths and bitmap kinds, decides whether Draw uses a masked blit, a direct 32-bit blend or a
 * pixel-by-pixel conversion.
 */
#include "world/TileArt.h"

#include <allegro.h>

#include <algorithm>

#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/ImageSurface.h"

namespace {

// An image whose alpha bytes are all 0 is opaque (the library's own colours leave alpha 0).
bool HasAlpha(BITMAP* surface) {
    if (bitmap_color_depth(surface) != 32) return false;
    for (int y = 0; y < surface->h; ++y) {
        // Memory bitmaps can be read straight through their row pointers; other kinds go through
        // getpixel.
        if (is_memory_bitmap(surface)) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(surface->line[y]);
            for (int x = 0; x < surface->w; ++x)
                if (geta32(static_cast<int>(row[x])) != 0) return true;
            continue;
        }
        for (int x = 0; x < surface->w; ++x)
            if (geta32(getpixel(surface, x, y)) != 0) return true;
    }
    return false;
}

unsigned Mix(unsigned over, unsigned under, unsigned alpha) {
    // Adding 127 rounds to the nearest value: over 200, under 100, alpha 128 gives 38427 / 255 =
    // 150. Alpha 0 yields exactly under, and 255 exactly over.
    return (over * alpha + under * (255 - alpha) + 127) / 255;
}

} // namespace

TileArt::TileArt(const std::string& path) {
    owned = graphics::LoadSurfaceWithAlpha(path);
    if (!owned) throw Exception("Couldn't load bitmap: " + path, "Out of memory? Invalid filename?");
    alpha = HasAlpha(owned);
}

TileArt::TileArt(const Bitmap& image)
    : image(&image), life(image.lifeline.Watched()), alpha(HasAlpha(image.Surface())) {}

TileArt::~TileArt() {
    if (owned) destroy_bitmap(owned);
}

BITMAP* TileArt::Source() const {
    if (owned) return owned;
    // Must come before image is dereferenced, since a borrowed bitmap can be destroyed between
    // draws.
    if (!life.Alive()) throw Exception("The stage's tile image is gone.", "It was released.");
    return image->Surface();
}

void TileArt::Draw(BITMAP* target, std::int32_t tile, std::int64_t x, std::int64_t y, std::int32_t width,
                   std::int32_t height) const {
    BITMAP* source = Source();
    // Rejecting oversized tiles also keeps columns and rows at least 1, so the modulo and division
    // by columns below never divide by zero.
    if (tile < 0 || width < 1 || height < 1 || width > source->w || height > source->h) return;
    const std::int64_t columns = source->w / width, rows = source->h / height;
    if (tile >= columns * rows) return;
    // With 32 x 32 tiles in an image 100 wide there are 3 columns and the last 4 pixels go unused;
    // tile 7 starts at (32, 64).
    const int sx = static_cast<int>(tile % columns * width), sy = static_cast<int>(tile / columns * height);
    // The part of the region inside the clipping rectangle.
    const std::int64_t left = std::max<std::int64_t>(x, target->cl),
                       top = std::max<std::int64_t>(y, target->ct);
    const std::int64_t right = std::min<std::int64_t>(x + width, target->cr);
    const std::int64_t bottom = std::min<std::int64_t>(y + height, target->cb);
    if (left >= right || top >= bottom) return;
    // Narrowing to int loses nothing here, because the clipped values lie within the target's
    // rectangle.
    const int dx = static_cast<int>(left), dy = static_cast<int>(top);
    const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
    // Whatever was clipped off the left or top is skipped in the source too: x = -5 with a clip
    // edge at 0 starts reading 5 pixels into the tile.
    const int fromX = sx + static_cast<int>(left - x), fromY = sy + static_cast<int>(top - y);
    const int depth = bitmap_color_depth(target), sourceDepth = bitmap_color_depth(source);
    if (!alpha && depth == sourceDepth) {
        masked_blit(source, target, fromX, fromY, dx, dy, w, h);
        return;
    }
    const int mask = bitmap_mask_color(source);
    // HasAlpha is true only for 32-bit images, so the source's depth needs no test.
    if (alpha && depth == 32 && is_memory_bitmap(target) && is_memory_bitmap(source)) {
        for (int row = 0; row < h; ++row) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(source->line[fromY + row]) + fromX;
            auto* out = reinterpret_cast<std::uint32_t*>(target->line[dy + row]) + dx;
            for (int i = 0; i < w; ++i) {
                const std::uint32_t s = in[i];
                const unsigned a = geta32(static_cast<int>(s));
                if (a == 0 || static_cast<int>(s) == mask) continue;
                if (a == 255) {
                    // The target's own top byte is kept, here and in the blend below.
                    out[i] = (s & 0x00FFFFFFu) | (out[i] & 0xFF000000u);
                    continue;
                }
                const std::uint32_t d = out[i];
                std::uint32_t mixed = d & 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                    mixed |= Mix((s >> shift) & 255, (d >> shift) & 255, a) << shift;
                out[i] = mixed;
            }
        }
        return;
    }
    // Any other pair of depths, pixel by pixel.
    for (int row = 0; row < h; ++row)
        for (int i = 0; i < w; ++i) {
            const int s = getpixel(source, fromX + i, fromY + row);
            if (s == mask) continue;
            // Images without alpha get here when the depths differ, and count as fully opaque.
            const unsigned a = alpha ? geta32(s) : 255;
            if (a == 0) continue;
            const unsigned r = getr_depth(sourceDepth, s), g = getg_depth(sourceDepth, s),
                           b = getb_depth(sourceDepth, s);
            if (a == 255 || depth == 8) {
                // A paletted target takes no blend: a pixel at least half opaque is drawn.
                if (a >= 128) putpixel(target, dx + i, dy + row, makecol_depth(depth, r, g, b));
                continue;
            }
            // The target pixel is split and repacked in its own depth, so the blend works on
            // components, not raw pixel values.
            const int d = getpixel(target, dx + i, dy + row);
            putpixel(target, dx + i, dy + row,
                     makecol_depth(depth, Mix(r, getr_depth(depth, d), a), Mix(g, getg_depth(depth, d), a),
                                   Mix(b, getb_depth(depth, d), a)));
        }
}
