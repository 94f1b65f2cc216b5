-- Dialogs on the library's GUI: elements, the builder that collects them, and compiled dialogs.
local flag = function(name, what)
  return { name = name, type = "boolean", access = "rw", summary = what }
end
return {
  title = "Dialogs",
  classes = {
    {
      name = "Dialog",
      summary = "One element of a dialog: a label, button, check box, edit box and so on.",
      description = [[
Made with `Dialog.Create(DialogType.X)`, then added to a `DialogBuilder`, which keeps a copy:
later changes to the element do not reach the builder or the dialogs compiled from it. An
element read from a `DialogArray` (`array[i]`) is the live element of that dialog.

Keys that only some kinds have:
- `TextLength` (edit boxes, rw): the most characters the box holds, 1 to 1048576; setting it
  makes a new buffer that keeps the text cut to one character less. An edit box has no text
  until its length is set; running the dialog gives it a length of 1. For an edit box `Push`
  is the same as `TextLength`, and `Indent` its cursor, kept inside the text.
- `Bitmap` (bitmap elements, rw): the element's `Bitmap`. Assigning one hands it over: the
  element destroys it when it goes, and the script's box of it no longer does. Only a bitmap the
  script owns can be handed over ("bitmap is already owned" otherwise; assign a `Copy`). A bitmap
  element without a bitmap draws nothing.
- `Group` and `Style` (radio buttons, write only): the radio group, and 0 for a circle or 1 for
  a square.
- `OnClick` (buttons): see the property.

Check boxes and radio buttons draw no label: put a label beside them. Positions and sizes are
kept between -1048576 and 1048576.]],
      sample = "(function() local d = Dialog.Create(DialogType.Button) d.OnClick = function() return DialogReturn.Close end return d end)()",
      properties = {
        { name = "X", type = "integer", access = "rw", summary = "Left edge in pixels." },
        { name = "Y", type = "integer", access = "rw", summary = "Top edge in pixels." },
        { name = "XY", type = "Point", access = "rw", summary = "The top left corner (a new point when read)." },
        { name = "Width", type = "integer", access = "rw", summary = "Width in pixels." },
        { name = "Height", type = "integer", access = "rw", summary = "Height in pixels." },
        flag("Exit", "Choosing the element closes the dialog (new buttons have it)."),
        flag("Selected", "Selected (check boxes, radio buttons, toggling buttons)."),
        { name = "GotFocus", type = "boolean", access = "r", summary = "Has the input focus." },
        { name = "GotMouse", type = "boolean", access = "r", summary = "The mouse is over it." },
        flag("Hidden", "Hidden and inactive."),
        flag("Disabled", "Greyed out and inactive."),
        flag("Dirty", "Is redrawn at the next step."),
        { name = "Foreground", type = "integer", access = "rw", summary = "Foreground colour." },
        { name = "Background", type = "integer", access = "rw", summary = "Background colour." },
        { name = "Key", type = "integer", access = "rw", summary = "Keyboard shortcut as a Key code (Key.A to Key.Z, Key.Enter, ...)." },
        { name = "Text", type = "string|nil", access = "rw", summary = "Labels, text boxes, buttons and edit boxes: the text (nil for an edit box without a length)." },
        { name = "Push", type = "integer", access = "rw", summary = "The element's first free number (the length of an edit box)." },
        { name = "Indent", type = "integer", access = "rw", summary = "The element's second free number (the cursor of an edit box)." },
        { name = "OnClick", type = "function|nil", access = "rw", summary = "Buttons: called with the element when it is chosen; returns a DialogReturn (Close ends the dialog, Ok keeps it). An error in it ends the dialog and reaches the script that ran it." },
      },
      statics = {
        { name = "Create", summary = "A new element of the type.",
          signatures = { { params = { { "type", "DialogType" } }, returns = { "Dialog" } } },
          errors = { "\"icon is not supported yet\" for DialogType.IconButton", "\"invalid procedure\" for any other number" } },
      },
      metamethods = {
        { name = "__tostring", summary = "The name of the element's procedure, such as \"d_button_ex_proc\"." },
      },
    },
    {
      name = "DialogBuilder",
      summary = "The elements a dialog is compiled from, in order.",
      statics = {
        { name = "Create", summary = "An empty builder.", signatures = { { params = {}, returns = { "DialogBuilder" } } } },
      },
      methods = {
        { name = "Add", summary = "Appends a copy of the element.",
          signatures = { { params = { { "element", "Dialog" } }, returns = {} } } },
        { name = "Remove", summary = "Removes the element at the 0-based index; later ones move down.",
          signatures = { { params = { { "index", "integer" } }, returns = {} } },
          errors = { "\"invalid vector<T> subscript\" outside the list" } },
        { name = "Compile", summary = "A new dialog of copies of the elements; the builder keeps its own.",
          signatures = { { params = {}, returns = { "DialogArray" } } } },
      },
      metamethods = {
        { name = "__tostring", summary = "\"DialogBuilder [N]\" with the number of elements." },
      },
    },
    {
      name = "DialogArray",
      summary = "A compiled dialog, run until it closes or stepped once a frame.",
      description = [[
`array[i]` is the element at the 0-based index i, live: changing it changes the running dialog
("i is out o' bounds: Invalid index.\nLogic error?" outside). `ForegroundColor` and
`BackgroundColor` (write only) set `Foreground` and `Background`, the colours the library's
dialog manager gets while this dialog runs; `SetColors` also colours every element.

While it runs, the dialog lends the library its colours, its font (`SetFont`) and its target
(`Buffer`, or the screen), and gives the library's own back afterwards, also when a click function
fails. A dialog does not run inside itself ("the dialog is already running"); another dialog may
run inside a click function. `DoDialog` and `Popup` hold the frame loop until the dialog closes;
`Update` does one step, so that a dialog drawn into the double buffer lives inside the frame
loop.]],
      sample = "(function() SampleBuffer = Bitmap.Create(4, 4) local a = DialogBuilder.Create():Compile() a.Buffer = SampleBuffer return a end)()",
      properties = {
        { name = "Foreground", type = "integer", access = "r", summary = "The foreground colour lent while running (0 at first)." },
        { name = "Background", type = "integer", access = "r", summary = "The background colour lent while running (0 at first)." },
        { name = "Font", type = "Font", access = "r", summary = "The font lent while running; a box holding none before SetFont." },
        { name = "Buffer", type = "Bitmap", access = "rw", summary = "The bitmap the dialog draws into (not owned: once it is collected the dialog draws on the screen); a box holding none at first." },
      },
      methods = {
        { name = "SetFont", summary = "The font the dialog uses. With own true the dialog takes the font over and destroys it when replaced or when the dialog goes.",
          signatures = { { params = { { "font", "Font" }, { "own?", "boolean" } }, returns = {} } },
          errors = { "\"font is already owned\" when own is true for a font the script does not own", "\"the dialog is running\"" } },
        { name = "Update", summary = "One step of the dialog (input, click functions, drawing); false once it has closed, until ReInitialize. Its first step (and the first after ReInitialize) starts with an empty key buffer: keys typed before the dialog opened are not its input. It draws only what changed: a frame that clears its target must call Redraw every frame too. Runs without a window (tovik-test).",
          signatures = { { params = {}, returns = { "boolean" } } } },
        { name = "DoDialog", summary = "Runs the dialog until it closes, holding the frame loop; the index of the element that closed it. It starts with an empty key buffer: keys typed before it opened (the key that opened it, menu keys no script read) are not its input. Its input is recorded and replayed with the run (TOVIK_RECORD, TOVIK_REPLAY, Replay.Run); without a window and a recording it fails with a script error.",
          signatures = { { params = {}, returns = { "integer" } } } },
        { name = "Popup", summary = "As DoDialog, restoring what was under the dialog; hides the mouse pointer after.",
          signatures = { { params = {}, returns = { "integer" } } } },
        { name = "ReInitialize", summary = "Restarts the dialog for Update, for example after it closed; the key buffer is emptied.",
          signatures = { { params = {}, returns = {} } } },
        { name = "Redraw", summary = "Every element draws itself into the target.",
          signatures = { { params = {}, returns = {} } } },
        { name = "SetColors", summary = "Colours every element and sets Foreground and Background.",
          signatures = { { params = { { "foreground", "integer" }, { "background", "integer" } }, returns = {} } } },
        { name = "Center", summary = "Moves the elements so that the dialog is centred on the screen.",
          signatures = { { params = {}, returns = {} } } },
        { name = "Alert", summary = "An alert box on the screen, with this dialog's colours and font, run like DoDialog (keys typed before it opened are not its input); the number of the button chosen (1 or 2; Escape chooses the last). Keys are Key codes (Key.A to Key.Z).",
          signatures = {
            { params = { { "text", "string" }, { "button", "string" }, { "key", "integer" } }, returns = { "integer" } },
            { params = { { "text", "string" }, { "first", "string" }, { "second", "string" }, { "firstKey", "integer" }, { "secondKey", "integer" } }, returns = { "integer" } },
          },
          errors = { "\"invalid argument total\"" } },
      },
      metamethods = {
        { name = "__tostring", summary = "\"Dialog Array [N elements] (ADDRESS)\"." },
      },
    },
  },
}
