// A drawing surface: one library bitmap and the clipping rectangle last given to it.
#pragma once
#include <string>

#include "core/Lifeline.h"

struct BITMAP;

class Bitmap {
  public:
    struct Clip {
        int x, y, width, height; // two inclusive corners: (x, y) and (x + width, y + height)
    };

    // A new surface of width x height cleared to colour.
    Bitmap(int width, int height, int colour);
    // Loads an image file.
    explicit Bitmap(const std::string& path);
    // Borrowing keeps `source` as the surface; otherwise its pixels are copied into a new one.
    Bitmap(BITMAP* source, bool borrow);
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap();

    BITMAP* Surface() const { return surface; }
    int Width() const;
    int Height() const;
    const Clip& Clipping() const { return clipping; }
    void SetClipping(const Clip& clip);

    Lifeline lifeline;

  private:
    void ReadClipFromSurface();

    bool borrowedSurface = false;
    BITMAP* surface = nullptr;
    Clip clipping{};
};
