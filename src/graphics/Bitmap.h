// A drawing surface: one library bitmap and the clipping rectangle last given to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Lifeline.h"

struct BITMAP;

class Bitmap {
  public:
    struct Clip {
        int x, y, width, height; // two inclusive corners: (x, y) and (x + width, y + height)
    };

    enum class PrimitiveMode { Lined = 0, Filled = 1 };

    // The largest surface we ask the library for, in bytes at four bytes a pixel. The library
    // computes sizes in int and the machine cannot clear much more anyway.
    static constexpr long long maxSurfaceBytes = 1LL << 30;

    // A new surface of width x height cleared to colour. Sizes that are not positive or whose
    // surface would exceed maxSurfaceBytes are refused like a failed allocation.
    Bitmap(int width, int height, int colour);
    // Loads an image file (PNG, JPEG, BMP, TGA, PCX or LBM, recognised by its bytes).
    explicit Bitmap(const std::string& path);
    // Borrowing keeps `source` as the surface; otherwise its pixels are copied into a new one.
    Bitmap(BITMAP* source, bool borrow);
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap();

    BITMAP* Surface() const { return surface; }
    // The pixels as three bytes each (red, green, blue), rows from the top: for screenshots and
    // picture checks.
    std::vector<std::uint8_t> RgbPixels() const;
    int Width() const;
    int Height() const;
    // The memory the pixels take.
    std::size_t Bytes() const;
    const Clip& Clipping() const { return clipping; }
    // Limits drawing to the clip's two inclusive corners; the clip is stored exactly as given
    // even where the library clamps its own edges to the surface.
    void SetClipping(const Clip& clip);

    void Clear(int colour);
    // A plain copy of width x height pixels from (sourceX, sourceY) here to (destX, destY) in
    // target, clipped to this surface and to the target's clipping rectangle.
    void BlitTo(Bitmap& target, int sourceX, int sourceY, int destX, int destY, int width, int height) const;
    // This bitmap drawn at (x, y) in target, mask-colour pixels left out.
    void DrawTo(Bitmap& target, int x, int y) const;
    // The same, blended through the current blender.
    void DrawTransTo(Bitmap& target, int x, int y) const;

    void DrawPoint(int x, int y, int colour);
    void DrawLine(int x1, int y1, int x2, int y2, int colour);
    // The rectangle's two inclusive corners, outlined or filled; any other mode throws.
    void DrawRectangle(const Clip& shape, int mode, int colour);

    Lifeline lifeline;

  private:
    void ReadClipFromSurface();

    bool borrowedSurface = false;
    BITMAP* surface = nullptr;
    Clip clipping{};
};
