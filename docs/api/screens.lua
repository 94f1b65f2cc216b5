-- docs/api/screens.lua
return {
  classes = {
    {
      name = "Screeny",
      sample = "Game.Screeny",
      summary = "The screen manager, reached as Game.Screeny: a stack of script screens. Every frame the top screen gets HandleInput(input), every screen Update(covered, top) from the top down, the screens that asked to go are destroyed, and the stack is drawn from the top down to the first screen that is not a popup. A screen file N.lua runs in an environment of its own and defines the table N, with any of Initialize, HandleInput, Update, Draw and Destroy, and IsPopup (read once after Initialize). Before each Update the table gets Reference (its environment number) and Remove (a Screen to call to ask for its removal).",
      properties = {
        { name = "Total", type = "integer", access = "r", summary = "Screens on the stack, those waiting for removal at the end of this frame's update included." },
      },
      statics = {},
      methods = {
        { name = "Register", summary = "Makes a screen file known under a name; a new path replaces the old one.",
          signatures = { { params = { { "name", "string" }, { "path", "string" } }, returns = {} } } },
        { name = "Unregister", summary = "Forgets a name; an unknown name is ignored.",
          signatures = { { params = { { "name", "string" } }, returns = {} } } },
        { name = "Add", summary = "Runs the registered screen file in a new environment, puts the screen on top of the stack and calls its Initialize. A screen added during an update is drawn in that frame and updated from the next one.",
          signatures = { { params = { { "name", "string" } }, returns = {} } },
          errors = { "\"<name> is not a registered screen\"", "the file's load or run error", "\"<file>: <Name>.Initialize: attempt to call a <type> value\\nLogic error?\" (a callback of the wrong kind fails the frame the same way)", "\"<Name> is nil.\\nLogic error?\" when the file defines no table <Name> (the terminal names the file: \"<file> defines no table <Name>: attempt to index a nil value\")" } },
      },
    },
    {
      name = "Screen",
      summary = "The value a screen finds in its table's Remove field: calling it asks for the screen's removal at the end of this frame's update. Asking twice removes the screen once; once the screen is gone the value fails with the null-object error.",
      properties = {},
      statics = {},
      methods = {},
      metamethods = { { name = "__call", summary = "self.Remove() or self:Remove(): asks for the removal; further arguments are ignored." } },
    },
  },
  enumerations = {},
}
