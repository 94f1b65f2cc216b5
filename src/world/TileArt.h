// The tile image of a stage: tile n draws the n-th tile-sized region of it, row by row, masked,
// and blended by each pixel's alpha when the image has alpha.
#pragma once
#include <cstdint>
#include <string>

#include "core/Lifeline.h"

struct BITMAP;
class Bitmap;

class TileArt {
  public:
    // Loads the image file, keeping its alpha whatever the colour depth. Throws
    // ("Couldn't load bitmap: PATH", "Out of memory? Invalid filename?") as Bitmap.Create does.
    explicit TileArt(const std::string& path);
    // A script's bitmap, which whoever holds this keeps alive; one that goes meanwhile throws.
    explicit TileArt(const Bitmap& image);
    TileArt(const TileArt&) = delete;
    TileArt& operator=(const TileArt&) = delete;
    ~TileArt();

    // Draws tile `tile`'s region of width x height with its top left at (x, y) in target, within
    // the target's clipping rectangle. A tile with no whole region in the image draws nothing.
    void Draw(BITMAP* target, std::int32_t tile, std::int64_t x, std::int64_t y, std::int32_t width,
              std::int32_t height) const;

  private:
    BITMAP* Source() const;

    BITMAP* owned = nullptr;       // the loaded image
    const Bitmap* image = nullptr; // or a script's bitmap
    Lifeline::Watch life{};
    bool alpha = false; // a 32-bit image with any alpha byte set, read when the art was made
};
