// Colours in the pixel format of the current colour depth, and the library's global drawing
// mode and blender that translucent drawing goes through.
#pragma once

namespace graphics {

// The blender strength that draws a translucent blender opaquely.
inline constexpr int fullStrength = 255;

// The colour for red, green, blue in the current depth's format.
int MakeColor(int red, int green, int blue);
// Red, green, blue and alpha packed with the 32-bit shifts whatever the depth; the components
// are neither clamped nor masked.
int MakeColor(int red, int green, int blue, int alpha);
// Components of a colour decoded for the current depth; alpha is 0 below 32 bits.
int Red(int colour);
int Green(int colour);
int Blue(int colour);
int Alpha(int colour);

// At 8 bits translucent drawing goes through a colour map instead of the blender; the engine
// sets none, so there translucent drawing falls back to solid drawing.
bool TranslucencyAvailable();

// Primitives blend through the blender (translucent) or overwrite (solid).
void SetTranslucentMode();
void SetSolidMode();

void SetAdditiveBlender(int red, int green, int blue, int alpha);
void SetTranslucentBlender(int red, int green, int blue, int alpha);
void SetAlphaBlender();

// The blender the engine starts with: translucent at full strength, so sprites drawn
// translucently before a script chooses a blender come out opaque.
void InstallDefaultBlender();

} // namespace graphics
