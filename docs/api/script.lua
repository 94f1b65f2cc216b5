-- The logs, points and rectangles, and the enumerations of the coming subsystems.
return {
  title = "Logs, points, rectangles and the coming enumerations",
  classes = {
    {
      name = "Loggy",
      summary = "The engine's logs, reached as `Game.Loggy`.",
      sample = "Game.Loggy",
      methods = {
        { name = "Write", summary = "Appends text to a log; no line break is added. Without a log, writes to Logs/Script.log; an index names log 0 (Tovik), 1 (Debug) or 2 (Script).",
          signatures = {
            { params = { { "text", "string" } }, returns = {} },
            { params = { { "index", "integer" }, { "text", "string" } }, returns = {} },
            { params = { { "name", "string" }, { "text", "string" } }, returns = {} },
          },
          errors = { "\"no log at index 5\"", "\"no log named Foo\"" } },
      },
    },
    {
      name = "Point",
      summary = "Two 32-bit integer coordinates.",
      description = [[
`+ - * /` work per component on 32-bit integers (wrapping; division truncates); `==`, `<`, `<=`
hold when they hold for both components.]],
      sample = "Point.Create(1, 2)",
      properties = {
        { name = "X", type = "integer", access = "rw", summary = "The horizontal coordinate." },
        { name = "Y", type = "integer", access = "rw", summary = "The vertical coordinate." },
      },
      statics = {
        { name = "Create", summary = "A new point; missing coordinates are 0.",
          signatures = { { params = { { "x?", "integer" }, { "y?", "integer" } }, returns = { "Point" } } } },
      },
      metamethods = {
        { name = "__add", summary = "Sum per component.", signatures = { { params = { { "other", "Point" } }, returns = { "Point" } } } },
        { name = "__sub", summary = "Difference per component.", signatures = { { params = { { "other", "Point" } }, returns = { "Point" } } } },
        { name = "__mul", summary = "Product per component.", signatures = { { params = { { "other", "Point" } }, returns = { "Point" } } } },
        { name = "__div", summary = "Quotient per component, truncated.", signatures = { { params = { { "other", "Point" } }, returns = { "Point" } } },
          errors = { "\"division by zero\" when either component of the divisor is 0" } },
        { name = "__eq", summary = "Both components equal." },
        { name = "__lt", summary = "Both components less." },
        { name = "__le", summary = "Both components less or equal." },
        { name = "__tostring", summary = "\"(x, y)\"." },
      },
      errors = { "\"KEY is not a valid index\" for any key but X and Y" },
    },
    {
      name = "Rectangle",
      summary = "A position and a size, 32-bit integers.",
      description = [[
A rectangle used as a clip or as a shape names two inclusive corners: `(x, y, w, h)` covers
`w + 1` by `h + 1` pixels.]],
      sample = "Rectangle.Create(1, 2, 3, 4)",
      properties = {
        { name = "X", type = "integer", access = "rw", summary = "The left edge." },
        { name = "Y", type = "integer", access = "rw", summary = "The top edge." },
        { name = "Width", type = "integer", access = "rw", summary = "The width." },
        { name = "Height", type = "integer", access = "rw", summary = "The height." },
        { name = "XY", type = "Point", access = "rw", summary = "The position as a new Point; assigning a Point moves the rectangle." },
      },
      statics = {
        { name = "Create", summary = "A new rectangle; missing values are 0.",
          signatures = {
            { params = {}, returns = { "Rectangle" } },
            { params = { { "x", "integer" }, { "y", "integer" } }, returns = { "Rectangle" } },
            { params = { { "x", "integer" }, { "y", "integer" }, { "width", "integer" }, { "height", "integer" } }, returns = { "Rectangle" } },
          } },
      },
      methods = {
        { name = "Collision", summary = "True when the two rectangles share at least one pixel.",
          signatures = { { params = { { "other", "Rectangle" } }, returns = { "boolean" } } } },
        { name = "Inside", summary = "True when this rectangle lies within the other, edges included.",
          signatures = { { params = { { "other", "Rectangle" } }, returns = { "boolean" } } } },
      },
      metamethods = { { name = "__tostring", summary = "\"(x, y) [width x height]\"." } },
      errors = { "\"KEY is an invalid index\" for any other key" },
    },
  },
  enumerations = {
    { name = "DrawOrder", summary = "Where an object is drawn among the others.",
      values = { { "First", 0 }, { "Last", 1 }, { "Normal", 2 }, { "Max", 3 } } },
    { name = "SampleWave", summary = "The wave forms of generated sounds.",
      values = { { "Square", 0 }, { "Sine", 1 }, { "Triangle", 2 } } },
    { name = "DialogType", summary = "The kinds of dialog elements.",
      values = { { "Clear", 0 }, { "Box", 1 }, { "Bitmap", 2 }, { "LeftLabel", 3 }, { "CenterLabel", 4 }, { "RightLabel", 5 },
                 { "Button", 6 }, { "Check", 7 }, { "RadioButton", 8 }, { "IconButton", 9 }, { "EditBox", 10 }, { "Textbox", 11 } } },
    { name = "DialogReturn", summary = "What a dialog element's handler asks of the dialog (bits).",
      values = { { "Ok", 0 }, { "Close", 1 }, { "Redraw", 2 }, { "RedrawSelf", 4 }, { "RequestFocus", 8 },
                 { "UsedCharacter", 16 }, { "RedrawAll", 32 }, { "IgnoreMouse", 64 } } },
  },
}
