-- Bitmaps, fonts, colours and blending.
return {
  title = "Drawing",
  classes = {
    {
      name = "Bitmap",
      summary = "A drawing surface.",
      description = [[
`Core.Draw(core, target)` receives the frame's double buffer as a `Bitmap`. A rectangle used as
a clip or as a shape names two inclusive corners. Colours are numbers in the pixel format of the
screen (see `Graphics.MakeColor`).]],
      sample = "Bitmap.Create(4, 4)",
      properties = {
        { name = "Width", type = "integer", access = "r", summary = "The width in pixels." },
        { name = "Height", type = "integer", access = "r", summary = "The height in pixels." },
        { name = "Copy", type = "Bitmap", access = "r", summary = "A new independent bitmap with all the pixels." },
        { name = "Clipping", type = "Rectangle", access = "rw", summary = "The rectangle that limits all drawing into the bitmap (a copy when read)." },
      },
      statics = {
        { name = "Create", summary = "A bitmap filled with the colour (0 when not given), or loaded from an image file: PNG, JPEG (colour, grey, CMYK), BMP (every header version, bit fields, run-length, top-down), TGA, PCX or LBM (ILBM, PBM, 24-bit). The format is recognised by the file's bytes, not its name. Colours come out as stored (no gamma applied); paletted images keep full 8-bit colours. Why a file was refused or what was converted is written to Logs/Debug.log and the terminal.",
          signatures = {
            { params = { { "width", "integer" }, { "height", "integer" }, { "colour?", "integer" } }, returns = { "Bitmap" } },
            { params = { { "path", "string" } }, returns = { "Bitmap" } },
          },
          errors = {
            "\"Couldn't allocate bitmap. (Out of memory?)\" for sizes that are not positive or above 1 GiB of pixels",
            "\"Couldn't load bitmap: PATH (Out of memory? Invalid filename?)\"",
          } },
      },
      methods = {
        { name = "BlitTo", summary = "Copies pixels to the target: all of them, from a point on, a rectangle (to a point or (0, 0)), or the same with numbers.",
          signatures = {
            { params = { { "target", "Bitmap" } }, returns = {} },
            { params = { { "target", "Bitmap" }, { "from", "Point" } }, returns = {} },
            { params = { { "target", "Bitmap" }, { "source", "Rectangle" }, { "to?", "Point" } }, returns = {} },
            { params = { { "target", "Bitmap" }, { "sx", "integer" }, { "sy", "integer" }, { "width", "integer" }, { "height", "integer" } }, returns = {} },
            { params = { { "target", "Bitmap" }, { "sx", "integer" }, { "sy", "integer" }, { "dx", "integer" }, { "dy", "integer" }, { "width", "integer" }, { "height", "integer" } }, returns = {} },
          },
          errors = { "\"5 arguments is invalid\" (the count includes the bitmap itself)" } },
        { name = "Clear", summary = "Fills the bitmap with the colour, or 0.",
          signatures = { { params = { { "colour?", "integer" } }, returns = {} } } },
        { name = "Draw", summary = "Draws the bitmap as a sprite: magenta (255, 0, 255) pixels stay out.",
          signatures = {
            { params = { { "target", "Bitmap" }, { "at", "Point" } }, returns = {} },
            { params = { { "target", "Bitmap" }, { "x", "integer" }, { "y", "integer" } }, returns = {} },
          },
          errors = { "\"5 arguments is too many/little\"" } },
        { name = "DrawTrans", summary = "Draws the bitmap as a sprite blended through the current blender.",
          signatures = {
            { params = { { "target", "Bitmap" }, { "at", "Point" } }, returns = {} },
            { params = { { "target", "Bitmap" }, { "x", "integer" }, { "y", "integer" } }, returns = {} },
          },
          errors = { "\"5 arguments are too many/little\"" } },
        { name = "DrawPrimitive", summary = "Draws one pixel, a line, or a rectangle outline or area.",
          signatures = {
            { params = { { "at", "Point" }, { "colour", "integer" } }, returns = {} },
            { params = { { "from", "Point" }, { "to", "Point" }, { "colour", "integer" } }, returns = {} },
            { params = { { "shape", "Rectangle" }, { "mode", "PrimitiveMode" }, { "colour", "integer" } }, returns = {} },
          },
          errors = { "\"Invalid primitive mode.\\nLogic error?\"" } },
      },
      errors = { "\"KEY is an invalid key\" for an unknown key, or writing any key but Clipping" },
    },
    {
      name = "Font",
      summary = "A bitmap font.",
      sample = "Font.Create(SampleFiles.font)",
      properties = {
        { name = "Height", type = "integer", access = "r", summary = "The line height in pixels." },
      },
      statics = {
        { name = "Create", summary = "Loads a font: an image in any format `Bitmap.Create` reads (glyph boxes framed by palette index 255 in a paletted image, by yellow in a true-colour one, or by the first pixel's colour in one with alpha), or the library's own font files (.fnt, .dat, .txt). A .txt font lists lines of `file first [last]`, each placing the glyphs of a font file (or, for `-`, the next glyphs of the one before) at characters first to last; the file is taken as written when it exists, else beside the list, and is loaded as any font file is (lists may name lists, 8 deep). Every font file must be a regular file of at most 256 MB.",
          signatures = { { params = { { "path", "string" } }, returns = { "Font" } } },
          errors = { "\"PATH could not be loaded. (Out of memory or file doesn't exist?)\"" } },
      },
      methods = {
        { name = "Draw", summary = "Writes one line whose top is at y: `Left` starts it at x, `Right` ends it at x, `Centered` centres it on x. Without a background only the letters are written.",
          signatures = {
            { params = { { "target", "Bitmap" }, { "type", "FontDrawType" }, { "at", "Point" }, { "colour", "integer" }, { "text", "string" } }, returns = {} },
            { params = { { "target", "Bitmap" }, { "type", "FontDrawType" }, { "at", "Point" }, { "colour", "integer" }, { "background", "integer" }, { "text", "string" } }, returns = {} },
            { params = { { "target", "Bitmap" }, { "type", "FontDrawType" }, { "x", "integer" }, { "y", "integer" }, { "colour", "integer" }, { "text", "string" } }, returns = {} },
            { params = { { "target", "Bitmap" }, { "type", "FontDrawType" }, { "x", "integer" }, { "y", "integer" }, { "colour", "integer" }, { "background", "integer" }, { "text", "string" } }, returns = {} },
          },
          errors = { "\"invalid arguments\"", "\"Invalid font type given. (Logic error?)\"" } },
        { name = "DrawJustified", summary = "Spreads the words from x1 to x2 when that needs at most `diff` extra pixels, else writes the text from x1.",
          signatures = {
            { params = { { "target", "Bitmap" }, { "x1", "integer" }, { "x2", "integer" }, { "y", "integer" }, { "diff", "integer" }, { "colour", "integer" }, { "text", "string" } }, returns = {} },
            { params = { { "target", "Bitmap" }, { "x1", "integer" }, { "x2", "integer" }, { "y", "integer" }, { "diff", "integer" }, { "colour", "integer" }, { "background", "integer" }, { "text", "string" } }, returns = {} },
          } },
        { name = "Measure", summary = "The width of the text in pixels.",
          signatures = { { params = { { "text", "string" } }, returns = { "integer" } } } },
      },
      metamethods = { { name = "__tostring", summary = "\"font: ADDRESS\"." } },
      errors = { "\"KEY is an invalid index\" for any key but Height" },
    },
    {
      name = "Graphics",
      summary = "Colours and blenders.",
      description = [[
Blending applies to `DrawTrans` always, and to `DrawPrimitive` after a blender call until
`Graphics.SetSolidMode()`. With the option `Game.Options.EnableTranslucentBlending` false,
translucent drawing stays opaque; with `Game.Options.EnableAdditiveBlending` false, the additive
blender adds at full strength and primitives stay solid. Both options must exist in the options
when their blender is chosen. At an 8-bit screen translucent drawing is drawn solid.]],
      statics = {
        { name = "MakeColor", summary = "A colour in the screen's format, or the four bytes of a 32-bit colour with alpha.",
          signatures = {
            { params = { { "red", "integer" }, { "green", "integer" }, { "blue", "integer" } }, returns = { "integer" } },
            { params = { { "red", "integer" }, { "green", "integer" }, { "blue", "integer" }, { "alpha", "integer" } }, returns = { "integer" } },
          },
          errors = { "\"invalid arguments\"" } },
        { name = "GetRed", summary = "The red part of a colour.", signatures = { { params = { { "colour", "integer" } }, returns = { "integer" } } } },
        { name = "GetGreen", summary = "The green part of a colour.", signatures = { { params = { { "colour", "integer" } }, returns = { "integer" } } } },
        { name = "GetBlue", summary = "The blue part of a colour.", signatures = { { params = { { "colour", "integer" } }, returns = { "integer" } } } },
        { name = "GetAlpha", summary = "The alpha part of a colour (0 below 32 bits).", signatures = { { params = { { "colour", "integer" } }, returns = { "integer" } } } },
        { name = "SetAdditiveBlender", summary = "Blends by adding the colour at `alpha`/255.",
          signatures = {
            { params = { { "alpha", "integer" } }, returns = {} },
            { params = { { "red", "integer" }, { "green", "integer" }, { "blue", "integer" }, { "alpha", "integer" } }, returns = {} },
          },
          errors = { "\"Invalid index, `EnableAdditiveBlending'.\\nLogic error?\" when the option is missing" } },
        { name = "SetTranslucentBlender", summary = "Blends by mixing in `alpha`/255 of the colour.",
          signatures = { { params = { { "alpha", "integer" } }, returns = {} } },
          errors = { "\"Invalid index, `EnableTranslucentBlending'.\\nLogic error?\" when the option is missing" } },
        { name = "SetAlphaBlender", summary = "Blends by each pixel's own alpha (32-bit colours).", signatures = { { params = {}, returns = {} } } },
        { name = "SetSolidMode", summary = "Primitives are drawn solid again.", signatures = { { params = {}, returns = {} } } },
      },
    },
  },
  enumerations = {
    { name = "PrimitiveMode", summary = "How `Bitmap:DrawPrimitive` draws a rectangle.", values = { { "Lined", 0 }, { "Filled", 1 } } },
    { name = "FontDrawType", summary = "Where `Font:Draw` places a line against its x.", values = { { "Left", 0 }, { "Right", 1 }, { "Centered", 2 }, { "Max", 3 } } },
  },
}
