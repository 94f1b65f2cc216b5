#include "graphics/Bitmap.h"

#include <allegro.h>

#include <algorithm>
#include <climits>

#include "core/Exception.h"
#include "graphics/Graphics.h"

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

Bitmap::Bitmap(const std::string& path) : surface(load_bitmap(path.c_str(), nullptr)) {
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
    blit(surface, target.surface, sourceX, sourceY, destX, destY, width, height);
}

void Bitmap::DrawTo(Bitmap& target, int x, int y) const {
    draw_sprite(target.surface, surface, x, y);
}

void Bitmap::DrawTransTo(Bitmap& target, int x, int y) const {
    if (graphics::TranslucencyAvailable())
        draw_trans_sprite(target.surface, surface, x, y);
    else
        draw_sprite(target.surface, surface, x, y);
}

void Bitmap::DrawPoint(int x, int y, int colour) {
    putpixel(surface, x, y, colour);
}

void Bitmap::DrawLine(int x1, int y1, int x2, int y2, int colour) {
    line(surface, x1, y1, x2, y2, colour);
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
