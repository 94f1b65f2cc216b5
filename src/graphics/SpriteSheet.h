// A bitmap cut into a grid of equal frames, numbered row by row from 0 and drawn one at a time,
// flipped either way, masked or blended.
#pragma once
#include "core/Lifeline.h"
#include "script/Geometry.h"

struct BITMAP;
class Bitmap;

class SpriteSheet {
  public:
    // Throws when a frame size is not positive or is larger than the bitmap. The sheet refers to
    // `image`, which must stay (the binding keeps it); a sheet whose image has gone throws.
    SpriteSheet(const Bitmap& image, int frameWidth, int frameHeight);
    SpriteSheet(const SpriteSheet&) = delete;
    SpriteSheet& operator=(const SpriteSheet&) = delete;
    ~SpriteSheet();

    // Whole frames in the bitmap as it is now.
    int Frames() const;
    int FrameWidth() const { return frameWidth; }
    int FrameHeight() const { return frameHeight; }
    // The frame's region of the bitmap; a frame outside 0 to Frames() - 1 throws.
    Rectangle FrameArea(int frame) const;
    // The frame with its top left at (x, y) in target, clipped like every drawing call: mask-colour
    // pixels left out, or with `blended`, through the current blender.
    void Draw(Bitmap& target, int frame, int x, int y, bool flipX, bool flipY, bool blended);

    Lifeline lifeline;

  private:
    const Bitmap& Image() const;

    const Bitmap* image;
    Lifeline::Watch imageLife;
    int frameWidth, frameHeight;
    // One frame copied out, and flipped, at the depth it is drawn from; kept between draws.
    BITMAP* frameCopy = nullptr;
    BITMAP* flippedCopy = nullptr;
};
