#include "graphics/Bitmap.h"

#include <allegro.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Exception.h"
#include "graphics/Graphics.h"
#include "graphics/ImageSurface.h"
#include "media/Media.h"

namespace {
BITMAP* Allocate(int width, int height) {
    // The library checks nothing: a negative or enormous size corrupts memory or exhausts it.
    // Refuse what it cannot hold before asking it.
    // Both sizes are below 2^31, so their product fits in 64 bits; times four it might not.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > Bitmap::maxSurfaceBytes / 4)
        throw Exception("Couldn't allocate bitmap.", "Out of memory?");
    BITMAP* surface = create_bitmap(width, height);
    if (!surface) throw Exception("Couldn't allocate bitmap.", "Out of memory?");
    return surface;
}

// The library adds sizes to positions in int. Positions are never clamped (that would move what
// is drawn); instead a call whose shape lies wholly outside the clipping rectangle draws nothing
// and never reaches the library, and one that reaches it has its shape within a sprite's size of
// the clipping rectangle, where no sum overflows.
bool Outside(const BITMAP* target, long long left, long long top, long long width, long long height) {
    return left + width <= target->cl || left >= target->cr || top + height <= target->ct ||
           top >= target->cb;
}

// Lines with every coordinate within this distance of the origin go to the library as they are;
// longer ones are cut to the clipping rectangle first, since the library steps through every
// point of a line, visible or not.
constexpr long long lineReach = 1 << 20;

// Cuts the line to the rectangle [left, right] x [top, bottom] (inclusive, in long double
// arithmetic); false when nothing of it is inside.
bool CutLine(long long& x1, long long& y1, long long& x2, long long& y2, long long left, long long top,
             long long right, long long bottom) {
    const long double dx = static_cast<long double>(x2 - x1), dy = static_cast<long double>(y2 - y1);
    long double t0 = 0, t1 = 1;
    const long double p[4] = {-dx, dx, -dy, dy};
    const long double q[4] = {static_cast<long double>(x1 - left), static_cast<long double>(right - x1),
                              static_cast<long double>(y1 - top), static_cast<long double>(bottom - y1)};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const long double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    const long long ox = x1, oy = y1;
    x1 = ox + std::llroundl(t0 * dx);
    y1 = oy + std::llroundl(t0 * dy);
    x2 = ox + std::llroundl(t1 * dx);
    y2 = oy + std::llroundl(t1 * dy);
    return true;
}

// The far corner of a shape, kept inside int where the sum would overflow.
int FarEdge(int origin, int extent) {
    return static_cast<int>(std::clamp(static_cast<long long>(origin) + extent,
                                       static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}
} // namespace

Bitmap::Bitmap(int width, int height, int colour) : surface(Allocate(width, height)) {
    clear_to_color(surface, colour);
    ReadClipFromSurface();
}

Bitmap::Bitmap(const std::string& path) {
    surface = graphics::LoadSurface(path, false, false, true);
    if (!surface) throw Exception("Couldn't load bitmap: " + path, "Out of memory? Invalid filename?");
    ReadClipFromSurface();
}

Bitmap::Bitmap(BITMAP* source, bool borrow) {
    if (!source) throw Exception("The passed bitmap was 0.", "Logic error?");
    if (borrow) {
        borrowedSurface = true;
        surface = source;
    } else {
        surface = Allocate(source->w, source->h);
        blit(source, surface, 0, 0, 0, 0, source->w, source->h);
    }
    ReadClipFromSurface();
}

Bitmap::~Bitmap() {
    if (!borrowedSurface) destroy_bitmap(surface);
}

int Bitmap::Width() const {
    return surface->w;
}
int Bitmap::Height() const {
    return surface->h;
}
std::size_t Bitmap::Bytes() const {
    return static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) *
           static_cast<std::size_t>((bitmap_color_depth(surface) + 7) / 8);
}

void Bitmap::SetClipping(const Clip& clip) {
    // The library adds one to the far corner; keep that sum inside int as well.
    set_clip_rect(surface, clip.x, clip.y, std::min(FarEdge(clip.x, clip.width), INT_MAX - 1),
                  std::min(FarEdge(clip.y, clip.height), INT_MAX - 1));
    clipping = clip;
}

void Bitmap::Clear(int colour) {
    clear_to_color(surface, colour);
}

void Bitmap::BlitTo(Bitmap& target, int sourceX, int sourceY, int destX, int destY, int width,
                    int height) const {
    // The library's own clipping, done here in 64 bits: to this surface, then to the target's
    // clipping rectangle. What is left is inside both, so the library's sums cannot overflow.
    long long sx = sourceX, sy = sourceY, dx = destX, dy = destY, w = width, h = height;
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    w = std::min(w, surface->w - sx);
    h = std::min(h, surface->h - sy);
    const BITMAP* to = target.surface;
    if (dx < to->cl) {
        w -= to->cl - dx;
        sx += to->cl - dx;
        dx = to->cl;
    }
    if (dy < to->ct) {
        h -= to->ct - dy;
        sy += to->ct - dy;
        dy = to->ct;
    }
    w = std::min(w, to->cr - dx);
    h = std::min(h, to->cb - dy);
    if (w <= 0 || h <= 0) return;
    blit(surface, target.surface, static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(dx),
         static_cast<int>(dy), static_cast<int>(w), static_cast<int>(h));
}

void Bitmap::DrawTo(Bitmap& target, int x, int y) const {
    if (Outside(target.surface, x, y, surface->w, surface->h)) return;
    draw_sprite(target.surface, surface, x, y);
}

void Bitmap::DrawTransTo(Bitmap& target, int x, int y) const {
    if (Outside(target.surface, x, y, surface->w, surface->h)) return;
    if (graphics::TranslucencyAvailable())
        draw_trans_sprite(target.surface, surface, x, y);
    else
        draw_sprite(target.surface, surface, x, y);
}

void Bitmap::DrawPoint(int x, int y, int colour) {
    putpixel(surface, x, y, colour);
}

void Bitmap::DrawLine(int x1, int y1, int x2, int y2, int colour) {
    long long ax = x1, ay = y1, bx = x2, by = y2;
    const auto far = [](long long v) { return v < -lineReach || v > lineReach; };
    if (far(ax) || far(ay) || far(bx) || far(by)) {
        // A margin beyond the clipping rectangle keeps the cut ends' rounding out of sight.
        constexpr long long margin = 2;
        if (!CutLine(ax, ay, bx, by, surface->cl - margin, surface->ct - margin, surface->cr - 1 + margin,
                     surface->cb - 1 + margin))
            return;
    }
    line(surface, static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(bx), static_cast<int>(by),
         colour);
}

void Bitmap::DrawRectangle(const Clip& shape, int mode, int colour) {
    const int x2 = FarEdge(shape.x, shape.width);
    const int y2 = FarEdge(shape.y, shape.height);
    switch (static_cast<PrimitiveMode>(mode)) {
    case PrimitiveMode::Lined:
        rect(surface, shape.x, shape.y, x2, y2, colour);
        break;
    case PrimitiveMode::Filled:
        rectfill(surface, shape.x, shape.y, x2, y2, colour);
        break;
    default:
        throw Exception("Invalid primitive mode.", "Logic error?");
    }
}

void Bitmap::ReadClipFromSurface() {
    clipping = {surface->cl, surface->ct, surface->cr - surface->cl - 1, surface->cb - surface->ct - 1};
}

std::vector<std::uint8_t> Bitmap::RgbPixels() const {
    const int width = surface->w, height = surface->h, depth = bitmap_color_depth(surface);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int colour = getpixel(surface, x, y);
            rgb[at++] = static_cast<std::uint8_t>(getr_depth(depth, colour));
            rgb[at++] = static_cast<std::uint8_t>(getg_depth(depth, colour));
            rgb[at++] = static_cast<std::uint8_t>(getb_depth(depth, colour));
        }
    return rgb;
}
