#include "graphics/Graphics.h"

#include <allegro.h>

namespace graphics {

namespace {
// At 8 bits a colour is a palette index and the library looks it up in its 256-entry palette
// unchecked: keep it to the byte a pixel of that depth would hold.
int Decodable(int colour) {
    return get_color_depth() == 8 ? (colour & 0xff) : colour;
}
} // namespace

int MakeColor(int red, int green, int blue) {
    return makecol(red, green, blue);
}

int MakeColor(int red, int green, int blue, int alpha) {
    // Shifted as unsigned so that components beyond a byte wrap instead of overflowing.
    return static_cast<int>(
        (static_cast<unsigned>(red) << _rgb_r_shift_32) | (static_cast<unsigned>(green) << _rgb_g_shift_32) |
        (static_cast<unsigned>(blue) << _rgb_b_shift_32) | (static_cast<unsigned>(alpha) << _rgb_a_shift_32));
}

int Red(int colour) {
    return getr(Decodable(colour));
}
int Green(int colour) {
    return getg(Decodable(colour));
}
int Blue(int colour) {
    return getb(Decodable(colour));
}
int Alpha(int colour) {
    return geta(Decodable(colour));
}

bool TranslucencyAvailable() {
    return get_color_depth() != 8 || color_map != nullptr;
}

void SetTranslucentMode() {
    if (TranslucencyAvailable())
        drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    else
        solid_mode();
}
void SetSolidMode() {
    solid_mode();
}

void SetAdditiveBlender(int red, int green, int blue, int alpha) {
    set_add_blender(red, green, blue, alpha);
}
void SetTranslucentBlender(int red, int green, int blue, int alpha) {
    set_trans_blender(red, green, blue, alpha);
}
void SetAlphaBlender() {
    SetTranslucentMode();
    set_alpha_blender();
}

void InstallDefaultBlender() {
    set_trans_blender(0, 0, 0, fullStrength);
}

} // namespace graphics
