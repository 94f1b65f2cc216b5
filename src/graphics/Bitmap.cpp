#include "graphics/Bitmap.h"

#include <allegro.h>

#include "core/Exception.h"

namespace {
BITMAP* Allocate(int width, int height) {
    // The library asserts nothing on bad sizes; refuse what it cannot hold before asking it.
    if (width <= 0 || height <= 0) throw Exception("Couldn't allocate bitmap.", "Out of memory?");
    BITMAP* surface = create_bitmap(width, height);
    if (!surface) throw Exception("Couldn't allocate bitmap.", "Out of memory?");
    return surface;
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
    set_clip_rect(surface, clip.x, clip.y, clip.x + clip.width, clip.y + clip.height);
    clipping = clip;
}

void Bitmap::ReadClipFromSurface() {
    clipping = {surface->cl, surface->ct, surface->cr - surface->cl - 1, surface->cb - surface->ct - 1};
}
