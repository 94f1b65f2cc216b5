-- The engine object every script sees as the global `Game`, and the tables a game defines for the
-- engine to call.
return {
  title = "The engine",
  text = [[
The global `Game` is the engine. A game's script, `Content/Lua/Game/Game.lua`, defines three
global tables: `Core`, whose functions the engine calls, and `Tovik` and `Utilities`, which the
engine uses to give object and screen scripts environments of their own.]],
  globals = {
    { name = "Game", type = "Game", summary = "The engine: its properties, logs, input, controls and options." },
  },
  gameGlobals = {
    {
      name = "Core", summary = "Defined by the game: the functions the engine calls.",
      functions = {
        { name = "Initialize", summary = "Called once at start (required); `Game.Controls` is not loaded yet.",
          signatures = { { params = { { "core", "table" } }, returns = {} } } },
        { name = "Update", summary = "Called every frame before drawing (optional).",
          signatures = { { params = { { "core", "table" } }, returns = {} } } },
        { name = "Draw", summary = "Called every frame with the frame's double buffer (optional); the engine then writes the FPS line and shows the frame.",
          signatures = { { params = { { "core", "table" }, { "target", "Bitmap" } }, returns = {} } } },
      },
    },
    { name = "Tovik", summary = "Defined by the game: a table the engine keeps for object and screen scripts." },
    {
      name = "Utilities", summary = "Defined by the game: helpers the engine calls.",
      functions = {
        { name = "DuplicateGlobalTable", summary = "A fresh environment for object, stage, screen and shader scripts: a copy of the globals.",
          signatures = { { params = {}, returns = { "table" } } } },
      },
    },
  },
  classes = {
    {
      name = "Game",
      summary = "The engine, reached through the global `Game`.",
      description = [[
The game ends when the window is closed, Escape is pressed or the script calls `Game:Quit()`.
An error in a script ends the run: the engine log `Logs/Tovik.log` then names the error, and the
exit code is 1.]],
      sample = "Game",
      properties = {
        { name = "Version", type = "string", access = "r", summary = "The engine's version, \"0.1.50408\"." },
        { name = "Loggy", type = "Loggy", access = "r", summary = "The logs." },
        { name = "ScreenWidth", type = "integer", access = "r", summary = "The width of the picture the game draws, 640, whatever the window's scale." },
        { name = "ScreenHeight", type = "integer", access = "r", summary = "The height of the picture the game draws, 480, whatever the window's scale." },
        { name = "AbsolutePath", type = "string", access = "r", summary = "The game's folder, with a trailing `/`." },
        { name = "ArgumentTotal", type = "integer", access = "r", summary = "The number of command-line arguments, the program included." },
        { name = "Font", type = "Font", access = "r", summary = "The default font, Content/Fonts/Font.pcx." },
        { name = "Input", type = "Input", access = "r", summary = "Keyboard, mouse and joysticks." },
        { name = "Screeny", type = "Screeny", access = "r", summary = "The screen manager: the stack of script screens." },
        { name = "Controls", type = "Controls?", access = "r", summary = "The named controls of Data/Game/Controls.xml; nil while `Core.Initialize` runs." },
        { name = "ShowMouse", type = "boolean", access = "rw", summary = "A flag kept for scripts." },
        { name = "IsPaused", type = "boolean", access = "r", summary = "Set by `Pause`, cleared by `Continue` (the engine keeps running either way)." },
        { name = "CurrentTime", type = "number", access = "r", summary = "The clock of this frame, in seconds." },
        { name = "ElapsedTime", type = "number", access = "r", summary = "Seconds since the previous frame (0 in the first)." },
        { name = "Options", type = "State", access = "r", summary = "The options, loaded from Data/Game/Options.state at start and saved at a normal quit." },
      },
      methods = {
        { name = "Quit", summary = "Ends the game once the current frame is finished.",
          signatures = { { params = {}, returns = {} } } },
        { name = "Argument", summary = "A command-line argument; 0 is the program.",
          signatures = { { params = { { "index", "integer" } }, returns = { "string" } } },
          errors = { "\"invalid index: invalid vector<T> subscript\" for an index outside 0 .. ArgumentTotal - 1" } },
        { name = "Pause", summary = "Sets `IsPaused`.", signatures = { { params = {}, returns = {} } } },
        { name = "Continue", summary = "Clears `IsPaused`.", signatures = { { params = {}, returns = {} } } },
        { name = "RegisterObject", summary = "Registers the object script at `path` under `name`, replacing an earlier one.",
          signatures = { { params = { { "path", "string" }, { "name", "string" } }, returns = {} } } },
        { name = "UnregisterObject", summary = "Forgets the object registered under `name`.",
          signatures = { { params = { { "name", "string" } }, returns = {} } } },
        { name = "GetObjectRegisteredPath", summary = "The path registered under `name`, or nil when unknown.",
          signatures = { { params = { { "name", "string" } }, returns = { "string?" } } } },
      },
      metamethods = { { name = "__tostring", summary = "\"Tovik, version 0.1.50408\"." } },
      errors = { "\"KEY is an invalid index\" for a key the engine does not have, read or written" },
    },
  },
}
