/*
 * Sets the graphics mode and draws the picture into it. Open and ToggleFullScreen go through
 * SetWindow or SetFullScreen, and both of these rely on TrySet, which switches the mode and works
 * out the placement from the screen size it got. Present only reads that placement, so Open has to
 * succeed first. The fullScreen flag changes only after a mode was set, which is what lets
 * ToggleFullScreen find its way back.
 */
#include "graphics/Display.h"

#include <allegro.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/Exception.h"

PicturePlacement FitPicture(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight) {
    PicturePlacement placement;
    // A 1920 x 1080 screen gives min(1920 / 640, 1080 / 480) = min(3, 2) = 2, then x = (1920 -
    // 1280) / 2 = 320 and y = (1080 - 960) / 2 = 60. On a screen smaller than the picture the
    // quotient is 0, so the scale is held at 1 and a negative offset at 0. The picture sizes must
    // not be 0.
    placement.scale = std::max(1, std::min(screenWidth / pictureWidth, screenHeight / pictureHeight));
    placement.x = std::max(0, (screenWidth - pictureWidth * placement.scale) / 2);
    placement.y = std::max(0, (screenHeight - pictureHeight * placement.scale) / 2);
    return placement;
}

namespace {
// One row of 32-bit pixels, each repeated `scale` times; the common scales with the count known
// to the compiler, which turns the inner loop into plain stores.
template <int scale> void WidenRowBy(const std::uint32_t* from, std::uint32_t* to, int width) {
    for (int x = 0; x < width; ++x, to += scale)
        for (int k = 0; k < scale; ++k)
            to[k] = from[x];
}

void WidenRow(const std::uint32_t* from, std::uint32_t* to, int width, int scale) {
    switch (scale) {
    case 2:
        return WidenRowBy<2>(from, to, width);
    case 3:
        return WidenRowBy<3>(from, to, width);
    case 4:
        return WidenRowBy<4>(from, to, width);
    default:
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < scale; ++k)
                *to++ = from[x];
    }
}
} // namespace

void PresentScaled(BITMAP* picture, BITMAP* target, const PicturePlacement& placement) {
    const int scale = placement.scale;
    if (scale == 1) {
        blit(picture, target, 0, 0, placement.x, placement.y, picture->w, picture->h);
        return;
    }
    const int width = picture->w * scale;
    const int height = picture->h * scale;
    // The row copy below writes straight to memory with no clipping, so the whole scaled picture
    // has to lie within the target.
    const bool inside = placement.x >= 0 && placement.y >= 0 && placement.x + width <= target->w &&
                        placement.y + height <= target->h;
    // That copy also treats a pixel as one 32-bit value; everything else goes to stretch_blit.
    if (bitmap_color_depth(picture) != 32 || bitmap_color_depth(target) != 32 || !inside) {
        stretch_blit(picture, target, 0, 0, picture->w, picture->h, placement.x, placement.y, width, height);
        return;
    }
    // Each row widened once, straight into the target, then copied to the rows below it.
    acquire_bitmap(target);
    for (int y = 0; y < picture->h; ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(bmp_read_line(picture, y));
        // With scale 2 and placement.y 60, picture row 1 fills target rows 62 and 63.
        const int top = placement.y + y * scale;
        auto* first = reinterpret_cast<std::uint32_t*>(bmp_write_line(target, top)) + placement.x;
        WidenRow(from, first, picture->w, scale);
        for (int k = 1; k < scale; ++k) {
            auto* row = reinterpret_cast<std::uint32_t*>(bmp_write_line(target, top + k)) + placement.x;
            std::memcpy(row, first, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
        }
    }
    bmp_unwrite_line(target);
    release_bitmap(target);
}

bool Display::TrySet(int card, int width, int height) {
    if (set_gfx_mode(card, width, height, 0, 0) != 0) return false;
    // Present paints only the picture's own area, so the black border around it comes from this
    // one clearing.
    clear_to_color(screen, makecol(0, 0, 0));
    placement = FitPicture(pictureWidth, pictureHeight, SCREEN_W, SCREEN_H);
    return true;
}

bool Display::SetWindow(int scale) {
    // A window larger than the desktop would show only part of the picture.
    int desktopWidth = 0, desktopHeight = 0;
    // Scale 4 on a 1920 x 1080 desktop becomes 2; when the desktop size cannot be read, the wanted
    // scale stays.
    if (get_desktop_resolution(&desktopWidth, &desktopHeight) == 0 && desktopWidth > 0 && desktopHeight > 0)
        scale = std::min(scale, FitPicture(pictureWidth, pictureHeight, desktopWidth, desktopHeight).scale);
    scale = std::max(1, scale);
    if (!TrySet(GFX_AUTODETECT_WINDOWED, pictureWidth * scale, pictureHeight * scale)) return false;
    fullScreen = false;
    return true;
}

bool Display::SetFullScreen() {
    int width = 0, height = 0;
    if (get_desktop_resolution(&width, &height) != 0 || width < pictureWidth || height < pictureHeight)
        return false;
    // Where the platform has no full-screen mode at the desktop's size, a window of that size
    // with the picture centred on black is the next best thing.
    if (!TrySet(GFX_AUTODETECT_FULLSCREEN, width, height) && !TrySet(GFX_AUTODETECT_WINDOWED, width, height))
        return false;
    fullScreen = true;
    return true;
}

void Display::Open(DisplayChoice choice) {
    // Kept as asked for, since SetWindow shrinks only its own copy; returning from full screen
    // starts from this value again.
    windowScale = std::max(1, choice.scale);
    if (choice.fullScreen && SetFullScreen()) return;
    if (!SetWindow(windowScale)) throw Exception("Couldn't set graphics mode.", allegro_error);
}

bool Display::ToggleFullScreen() {
    const bool wanted = !fullScreen;
    if (wanted ? SetFullScreen() : SetWindow(windowScale)) return true;
    // Copied before the way back is tried, because another mode call can overwrite allegro_error.
    const std::string why = allegro_error;
    if (!(fullScreen ? SetFullScreen() : SetWindow(windowScale)))
        throw Exception("Couldn't set graphics mode.", why);
    return false;
}

void Display::Present(BITMAP* picture) const {
    PresentScaled(picture, screen, placement);
}

std::string Display::Description() const {
    const std::string size = std::to_string(SCREEN_W) + " x " + std::to_string(SCREEN_H);
    const std::string scale = " (scale " + std::to_string(placement.scale) + ")";
    return fullScreen ? "full screen, " + size + scale : "a " + size + " window" + scale;
}
