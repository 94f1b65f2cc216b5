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
        { name = "Draw", summary = "Draws the bitmap as a sprite: magenta (255, 0, 255) pixels stay out, and so do the fully transparent pixels of an image loaded with alpha (they are stored as magenta with alpha 0).",
          signatures = {
            { params = { { "target", "Bitmap" }, { "at", "Point" } }, returns = {} },
            { params = { { "target", "Bitmap" }, { "x", "integer" }, { "y", "integer" } }, returns = {} },
          },
          errors = { "\"5 arguments is too many/little\"" } },
        { name = "DrawTrans", summary = "Draws the bitmap as a sprite blended through the current blender (by each pixel's alpha with `Graphics.SetAlphaBlender()`).",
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
      summary = "A font: a bitmap font, or a TrueType or OpenType face drawn anti-aliased at a size in pixels. TrueType text is UTF-8; a malformed byte or a character the face lacks draws as its replacement glyph, and Logs/Debug.log names each lacked character once per font.",
      sample = "Font.Create(SampleFiles.font)",
      properties = {
        { name = "Height", type = "integer", access = "r", summary = "The line height in pixels." },
      },
      statics = {
        { name = "Create", summary = "Loads a font: a TrueType or OpenType file (recognised by its first bytes, whatever its name) drawn at `size` pixels (16 when left out), an image in any format `Bitmap.Create` reads (glyph boxes framed by palette index 255 in a paletted image, by yellow in a true-colour one, or by the first pixel's colour in one with alpha), or the library's own font files (.fnt, .dat, .txt). Other fonts than TrueType ones ignore `size` (pass nil to give `first` alone). A font image holds glyph boxes for the characters `first`, `first` + 1, ... in order, row after row, `first` being 32 (the space) when left out; other fonts ignore `first`. A font image whose boxes would run past U+10FFFF is refused. A .txt font lists lines of `file first [last]`, each placing the glyphs of a bitmap font file (or, for `-`, the next glyphs of the one before) at characters first to last; the file is taken as written when it exists, else beside the list, and is loaded as any font file is (lists may name lists, 8 deep; a TrueType face cannot be part of a list). Every font file must be a regular file of at most 256 MB (64 MB for a TrueType or OpenType one). Why a file was refused goes to Logs/Debug.log, and so does each character a font lacks, once per font, when it is first drawn (a bitmap font draws it as ^).",
          signatures = { { params = { { "path", "string" } }, returns = { "Font" } },
                         { params = { { "path", "string" }, { "size", "integer" } }, returns = { "Font" } },
                         { params = { { "path", "string" }, { "size", "integer?" }, { "first", "integer" } }, returns = { "Font" } } },
          errors = { "\"PATH could not be loaded. (Out of memory or file doesn't exist?)\"",
                     "\"font size N is not between 1 and 1024 pixels\"",
                     "\"first character N is not between 1 and 1114111\"" } },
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
      name = "SpriteSheet",
      summary = "A bitmap cut into a grid of equal frames, drawn one frame at a time.",
      description = [[
Frames are numbered row by row from 0: frame n of a sheet whose bitmap holds `c` whole frames a
row is the one in column `n % c`, row `n // c`. Pixels left over at the right and bottom edges
belong to no frame. The sheet keeps its bitmap alive; `Frames` follows the bitmap's size.
`Draw` leaves the mask colour (and the fully transparent pixels of an image with alpha) out;
`DrawTrans` blends through the current blender, by each pixel's alpha with
`Graphics.SetAlphaBlender()`. Both are clipped like every drawing call.]],
      sample = "SpriteSheet.Create(Bitmap.Create(8, 4), 4, 4)",
      properties = {
        { name = "Frames", type = "integer", access = "r", summary = "How many whole frames the bitmap holds." },
        { name = "FrameWidth", type = "integer", access = "r", summary = "The width of a frame in pixels." },
        { name = "FrameHeight", type = "integer", access = "r", summary = "The height of a frame in pixels." },
      },
      statics = {
        { name = "Create", summary = "Cuts the bitmap into frames of frameWidth x frameHeight.",
          signatures = { { params = { { "bitmap", "Bitmap" }, { "frameWidth", "integer" }, { "frameHeight", "integer" } }, returns = { "SpriteSheet" } } },
          errors = { "\"A frame of W x H does not fit the bitmap of W x H. (Frames are at least one pixel and at most the bitmap's size.)\"" } },
      },
      methods = {
        { name = "Draw", summary = "Draws the frame with its top left at (x, y), mask-colour pixels left out, mirrored left to right with flipX and top to bottom with flipY.",
          signatures = { { params = { { "target", "Bitmap" }, { "frame", "integer" }, { "x", "integer" }, { "y", "integer" }, { "flipX?", "boolean" }, { "flipY?", "boolean" } }, returns = {} } },
          errors = { "\"Frame N is not in the sheet. (Frames are 0 to LAST.)\"", "\"The sprite sheet's bitmap is gone. (It was released.)\"" } },
        { name = "DrawTrans", summary = "The same, blended through the current blender.",
          signatures = { { params = { { "target", "Bitmap" }, { "frame", "integer" }, { "x", "integer" }, { "y", "integer" }, { "flipX?", "boolean" }, { "flipY?", "boolean" } }, returns = {} } },
          errors = { "\"Frame N is not in the sheet. (Frames are 0 to LAST.)\"" } },
        { name = "Frame", summary = "The frame's region of the bitmap, as a new rectangle (x, y, width, height).",
          signatures = { { params = { { "frame", "integer" } }, returns = { "Rectangle" } } },
          errors = { "\"Frame N is not in the sheet. (Frames are 0 to LAST.)\"" } },
      },
      metamethods = { { name = "__tostring", summary = "\"sprite sheet: ADDRESS\"." } },
      errors = { "\"KEY is an invalid index\" for any key but Frames, FrameWidth and FrameHeight" },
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
