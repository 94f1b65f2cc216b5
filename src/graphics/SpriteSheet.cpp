/*
 * Cuts a bitmap into equal frames, numbered row by row from 0, and draws one by first copying it
 * to a scratch surface. The sheet refers to the bitmap without owning it, so after construction it
 * is reached through Image(), which throws once the bitmap is gone. Draw gets the frame's
 * rectangle from FrameArea, then draws the copy either masked or blended. The sheet owns its
 * scratch surfaces and keeps them between draws.
 */
#include "graphics/SpriteSheet.h"

#include <allegro.h>

#include <string>

#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/Graphics.h"

namespace {

// A scratch surface of the size and depth asked for, reusing `held` when it already is one.
BITMAP* Scratch(BITMAP*& held, int depth, int width, int height) {
    if (held && (bitmap_color_depth(held) != depth || held->w != width || held->h != height)) {
        destroy_bitmap(held);
        // Without the null, creation below would be skipped and the destroyed surface returned.
        held = nullptr;
    }
    if (!held) held = create_bitmap_ex(depth, width, height);
    if (!held) throw Exception("The sprite frame could not be drawn.", "Out of memory?");
    return held;
}

// The sums are made in long long, so an x near the int limit does not overflow. With cl 0 and
// width 16, x = -16 is outside, while -15 still shows one column.
bool Outside(const BITMAP* target, long long x, long long y, long long width, long long height) {
    return x + width <= target->cl || x >= target->cr || y + height <= target->ct || y >= target->cb;
}

// draw_sprite and its flips, chosen by the flips.
void DrawMasked(BITMAP* target, BITMAP* sprite, int x, int y, bool flipX, bool flipY) {
    if (flipX && flipY)
        draw_sprite_vh_flip(target, sprite, x, y);
    else if (flipX)
        draw_sprite_h_flip(target, sprite, x, y);
    else if (flipY)
        draw_sprite_v_flip(target, sprite, x, y);
    else
        draw_sprite(target, sprite, x, y);
}

} // namespace

SpriteSheet::SpriteSheet(const Bitmap& image, int frameWidth, int frameHeight)
    : image(&image), imageLife(image.lifeline.Watched()), frameWidth(frameWidth), frameHeight(frameHeight) {
    // Positive sizes also keep the divisions in Frames and FrameArea from dividing by zero.
    if (frameWidth <= 0 || frameHeight <= 0 || frameWidth > image.Width() || frameHeight > image.Height())
        throw Exception("A frame of " + std::to_string(frameWidth) + " x " + std::to_string(frameHeight) +
                            " does not fit the bitmap of " + std::to_string(image.Width()) + " x " +
                            std::to_string(image.Height()) + ".",
                        "Frames are at least one pixel and at most the bitmap's size.");
}

SpriteSheet::~SpriteSheet() {
    if (frameCopy) destroy_bitmap(frameCopy);
    if (flippedCopy) destroy_bitmap(flippedCopy);
}

const Bitmap& SpriteSheet::Image() const {
    if (!imageLife.Alive()) throw Exception("The sprite sheet's bitmap is gone.", "It was released.");
    return *image;
}

int SpriteSheet::Frames() const {
    const Bitmap& bitmap = Image();
    // Leftover pixels at the right and bottom make no frame: 100 x 50 in frames of 32 x 32 gives 3
    // * 1 = 3.
    return (bitmap.Width() / frameWidth) * (bitmap.Height() / frameHeight);
}

Rectangle SpriteSheet::FrameArea(int frame) const {
    const int frames = Frames();
    if (frame < 0 || frame >= frames)
        throw Exception("Frame " + std::to_string(frame) + " is not in the sheet.",
                        "Frames are 0 to " + std::to_string(frames - 1) + ".");
    const int columns = Image().Width() / frameWidth;
    // With 3 columns of 32 x 32 frames, frame 5 lies at x = 5 % 3 * 32 = 64, y = 5 / 3 * 32 = 32.
    return {frame % columns * frameWidth, frame / columns * frameHeight, frameWidth, frameHeight};
}

void SpriteSheet::Draw(Bitmap& target, int frame, int x, int y, bool flipX, bool flipY, bool blended) {
    // Comes before the clipping test, so a bad frame number throws even when nothing would show.
    const Rectangle area = FrameArea(frame);
    BITMAP* to = target.Surface();
    if (Outside(to, x, y, frameWidth, frameHeight)) return;
    BITMAP* from = Image().Surface();
    const bool translucent = blended && graphics::TranslucencyAvailable();
    // The copy is at the target's depth (the blit converts, mask colour and all), except that a
    // 32-bit frame blended keeps its alpha for the blender.
    const int depth = translucent && bitmap_color_depth(from) == 32 ? 32 : bitmap_color_depth(to);
    BITMAP* sprite = Scratch(frameCopy, depth, frameWidth, frameHeight);
    blit(from, sprite, area.x, area.y, 0, 0, frameWidth, frameHeight);
    if (!translucent) {
        DrawMasked(to, sprite, x, y, flipX, flipY);
        return;
    }
    if (flipX || flipY) {
        BITMAP* flipped = Scratch(flippedCopy, depth, frameWidth, frameHeight);
        // The masked draw skips mask pixels, so without this clearing an earlier frame would show
        // through them.
        clear_to_color(flipped, bitmap_mask_color(flipped));
        DrawMasked(flipped, sprite, 0, 0, flipX, flipY);
        sprite = flipped;
    }
    draw_trans_sprite(to, sprite, x, y);
}
