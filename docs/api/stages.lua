-- docs/api/stages.lua: stages, the cells of their tile view, and shader scripts.
local logic = "Logic error?"
return {
  classes = {
    {
      name = "Stage",
      sample = "Stage.Create(State.Create(), SampleFiles.stage)",
      summary = "One playing field: a map drawn through a camera, shaders that recolour the visible cells and the object manager, driven by a stage script. The script file N.lua defines a table N with Map, TileSheet, Shaders, TileWidth, TileHeight, CameraWidth, CameraHeight, optionally TileImage, and the functions Initialize(self, stage), Update(self, elapsed) and Draw(self, target, point).",
      description = [[
`TileImage` (a path, loaded with its alpha at every colour depth, or a `Bitmap`, which the stage
then keeps) gives the cells art: tile n draws the n-th TileWidth x TileHeight region of the image,
counted row by row from 0, over the cell's colours, its mask-colour and fully transparent pixels
left out and the others blended by their alpha. With tile art, a cell whose two colours both have
alpha 0 fills nothing, so where its art is transparent what was drawn before the stage shows
through: colours made with `Graphics.MakeColor(r, g, b)` (and every colour below 32 bits) have
alpha 0, so only colours made with an alpha above 0 fill a cell under art, and cells off the map
stay opaque black. A shader's colours are then the cell's background under the art (give one an
alpha to show it). Animated tiles animate the art. A tile with no whole region in the image shows
its colours only. Without TileImage the view is drawn exactly as before. A `Bitmap` given as the
tile image and released by hand makes `Draw` fail with "The stage's tile image is gone.\nIt was
released."]],
      properties = {
        { name = "Objector", type = "Objector", access = "r", summary = "The stage's object manager; it stops working once the stage is gone." },
        { name = "TileWidth", type = "integer", access = "r", summary = "The pixel width of a drawn cell." },
        { name = "TileHeight", type = "integer", access = "r", summary = "The pixel height of a drawn cell." },
        { name = "Camera", type = "Rectangle", access = "r", summary = "A new Rectangle (X, Y, CameraWidth, CameraHeight) in map cells; changing it does not move the camera." },
        { name = "CameraXY", type = "Point", access = "r", summary = "A new Point: the map cell shown in the view's top-left cell." },
        { name = "CameraWidth", type = "integer", access = "r", summary = "The camera width in cells." },
        { name = "CameraHeight", type = "integer", access = "r", summary = "The camera height in cells." },
        { name = "Map", type = "Map|nil", access = "r", summary = "The stage's map (nil while Initialize runs); it stops working once the stage is gone or a synchronisation replaces it." },
        { name = "State", type = "State|nil", access = "r", summary = "The State given to Create; the stage keeps it alive." },
      },
      statics = {
        { name = "Create", summary = "Runs the stage script in an environment of its own, calls its Initialize, synchronises, and builds the view (CameraWidth x CameraHeight cells) and the animated copy of the map (at most 8192 x 8192 cells: a larger map fails with \"Couldn't allocate map.\\nOut of memory?\"). A Map or TileSheet object named by the script becomes the stage's and goes with it. A stage made inside a coroutine lives on after it; its scripts run on the main thread.",
          signatures = { { params = { { "state", "State" }, { "path", "string" } }, returns = { "Stage" } } },
          errors = {
            "\"Width is less than one.\\n" .. logic .. "\"",
            "\"Height is less than one.\\n" .. logic .. "\"",
            "\"Expect me to index a non-table?\\n" .. logic .. "\"",
            "\"The map belongs to another stage.\\n" .. logic .. "\"",
            "\"The tile sheet belongs to another stage.\\n" .. logic .. "\"",
            "\"The camera is too large for a stage view.\\nOut of memory?\"",
            "error .. \"\\nSyntax error?\" -- Initialize failed or is missing",
            "\"<file>: <Name>.<Field>: number expected, got <type>\\n" .. logic .. "\" for TileWidth, TileHeight, CameraWidth, CameraHeight, the file named from the game folder",
            "\"<file> defines no table <Name>: attempt to index a <type> value\\nA stage file defines the table named like the file, Name.lua a table Name?\"",
          } },
      },
      methods = {
        { name = "Update", summary = "Advances the tile animation by elapsed, calls the script's Update, then updates the objects.",
          signatures = { { params = { { "elapsed", "number" } }, returns = {} } },
          errors = { "\"Tile \" .. n .. \" is not in the tile sheet.\\n" .. logic .. "\"", "error .. \"\\nSyntax error?\"" } },
        { name = "Draw", summary = "Fills the view at the camera, runs the shaders in order, draws the cells with the view's top-left corner at point, calls the script's Draw, then draws the objects that overlap the camera.",
          signatures = { { params = { { "target", "Bitmap" }, { "point", "Point" } }, returns = {} } },
          errors = { "\"Tile \" .. n .. \" is not in the tile sheet.\\n" .. logic .. "\"", "error .. \"\\nSyntax error?\"" } },
        { name = "AddShader", summary = "Runs a shader script in an environment of its own and appends it to the shader list.",
          signatures = { { params = { { "path", "string" } }, returns = {} } } },
        { name = "RemoveShader", summary = "Removes the shader at position i of the list, counting from 0.",
          signatures = { { params = { { "i", "integer" } }, returns = {} } },
          errors = { "\"invalid vector<T> subscript\"" } },
        { name = "MoveCamera", summary = "Moves the camera by dx, dy cells; nothing is clamped.",
          signatures = { { params = { { "dx", "integer" }, { "dy", "integer" } }, returns = {} } } },
        { name = "SetCameraXY", summary = "Puts the camera's top-left cell at the point.",
          signatures = { { params = { { "point", "Point" } }, returns = {} } } },
        { name = "Synchronize", summary = "Reads the script table again: TileImage is read again (nil removes the art), a new Map or TileSheet replaces the old one (which goes once nothing uses it; the view keeps the map and sheet of creation), listed shaders are appended again, sizes are stored.",
          signatures = { { params = {}, returns = {} } },
          errors = {
            "\"Width is less than one.\\n" .. logic .. "\"",
            "\"Height is less than one.\\n" .. logic .. "\"",
            "\"Expect me to index a non-table?\\n" .. logic .. "\"",
            "\"<file>: <Name>.<Field>: number expected, got <type>\\n" .. logic .. "\"",
          } },
      },
    },
    {
      name = "SMapTile",
      sample = "(function() SampleFiles.viewed = Stage.Create(State.Create(), SampleFiles.stage) SampleFiles.viewed:Draw(Bitmap.Create(8, 8), Point.Create(0, 0)) return SampleFiles.cell end)()",
      summary = "One cell of a stage's view as a shader's Shade(cell) receives it; colours written last until the next draw.",
      properties = {
        { name = "Border", type = "integer", access = "rw", summary = "The outline colour of the cell." },
        { name = "Inner", type = "integer", access = "rw", summary = "The fill colour of the cell." },
      },
      methods = {},
    },
  },
  enumerations = {},
}
