// The window or full screen the 640 x 480 picture is shown in: at a whole-number scale with
// square pixels, centred on black in full screen, and the way back from window pixels to
// picture pixels.
#pragma once
#include <string>

struct BITMAP;

// What the player asked for.
struct DisplayChoice {
    int scale = 1; // for a window
    bool fullScreen = false;
};

// Where the picture sits on the screen: its top-left corner and its scale.
struct PicturePlacement {
    int scale = 1;
    int x = 0;
    int y = 0;
};

// The largest whole-number scale (1 at least) at which a picture fits the screen, centred.
PicturePlacement FitPicture(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);

// Copies `picture` to `target` at the placement, each pixel a square of scale x scale pixels.
// Both must have the same colour depth.
void PresentScaled(BITMAP* picture, BITMAP* target, const PicturePlacement& placement);

class Display {
  public:
    static constexpr int pictureWidth = 640;
    static constexpr int pictureHeight = 480;

    // Sets the graphics mode for `choice`: a window of the picture's size times the scale (made
    // smaller when it would not fit the desktop), or the whole desktop. Full screen is tried as
    // the library's full-screen mode, then as a window the size of the desktop, then given up
    // for the window. Throws Exception("Couldn't set graphics mode.", the library's error) when
    // not even that can be set.
    void Open(DisplayChoice choice);
    // From the window to full screen or back. When the other mode cannot be set, the current
    // one is set again and false is returned; throws as Open when neither can be set.
    bool ToggleFullScreen();
    // Shows the picture on the library's screen.
    void Present(BITMAP* picture) const;

    const PicturePlacement& Placement() const { return placement; }
    bool FullScreen() const { return fullScreen; }
    // For the log: "a 1280 x 960 window (scale 2)" or "full screen, 1920 x 1080 (scale 2)".
    std::string Description() const;

  private:
    // Tries one mode; on success the screen is cleared and the placement set.
    bool TrySet(int card, int width, int height);
    bool SetWindow(int scale);
    bool SetFullScreen();

    int windowScale = 1;
    bool fullScreen = false;
    PicturePlacement placement;
};
