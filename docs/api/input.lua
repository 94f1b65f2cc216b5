-- Keyboard, mouse and joysticks, and the named controls.
return {
  title = "Input and controls",
  classes = {
    {
      name = "Input",
      summary = "Keyboard, mouse and joysticks, reached as `Game.Input`; answers for this frame (the same all frame long).",
      description = [[
States are `ButtonState` values: `JustPressed` (went down this frame), `JustReleased`,
`Released`, `Pressed` (held). A key held when the game starts reads `JustPressed` in the first
frame. Escape ends the game.]],
      sample = "Game.Input",
      properties = {
        { name = "LastKeyPressed", type = "integer", access = "r", summary = "The lowest key code that went down this frame, or -1." },
        { name = "MouseXY", type = "Point", access = "r", summary = "The cursor position as a new Point." },
        { name = "MouseDifference", type = "Point", access = "r", summary = "The previous minus the current cursor position." },
        { name = "MouseMoved", type = "boolean", access = "r", summary = "Whether the cursor moved this frame." },
        { name = "JoystickTotal", type = "integer", access = "r", summary = "The number of joysticks." },
      },
      methods = {
        { name = "KeyState", summary = "The state of a `Key` code (0 .. 126).",
          signatures = { { params = { { "key", "Key" } }, returns = { "ButtonState" } } },
          errors = { "\"Key attempted to be accessed was out of bounds. (Logic error?)\"" } },
        { name = "MouseButton", summary = "The state of the `MouseButton` bits given: down when any of them is.",
          signatures = { { params = { { "mask", "MouseButton" } }, returns = { "ButtonState" } } } },
        { name = "JoystickButton", summary = "The lowest button of the joystick that went down this frame (or -1); with a button, that button's state.",
          signatures = {
            { params = { { "joystick", "integer" } }, returns = { "integer" } },
            { params = { { "joystick", "integer" }, { "button", "integer" } }, returns = { "ButtonState" } },
          },
          errors = { "\"Out of bounds joystick. (Logic error?)\"", "\"Out of bounds joystick index or button index. (Logic error?)\"" } },
        { name = "ClearKeyBuffer", summary = "Empties the buffer of typed characters.",
          signatures = { { params = {}, returns = {} } } },
        { name = "JoystickDirection", summary = "Joystick 0's vertical and horizontal `Direction` (nil when centred) and their two states; a single nil with no joystick.",
          signatures = { { params = {}, returns = { "Direction?", "Direction?", "ButtonState", "ButtonState" } } } },
      },
      errors = { "\"KEY is an invalid index\" for an unknown key" },
    },
    {
      name = "Control",
      summary = "A key or joystick button (or joystick 0 direction) under a name.",
      sample = "Control.Create(ControlType.Keyboard, Key.Space)",
      properties = {
        { name = "Type", type = "ControlType", access = "rw", summary = "Keyboard or joystick." },
        { name = "Button", type = "integer", access = "rw", summary = "A key code; a joystick button; or -1 up, -2 down, -3 left, -4 right of joystick 0." },
      },
      statics = {
        { name = "Create", summary = "A new control (keyboard, button 0 unless given).",
          signatures = { { params = { { "type?", "ControlType" }, { "button?", "integer" } }, returns = { "Control" } } } },
      },
      methods = {
        { name = "State", summary = "The control's state; a joystick direction that is not held gives nil.",
          signatures = { { params = { { "input", "Input" } }, returns = { "ButtonState?" } } },
          errors = { "\"invalid `Type'\"" } },
      },
      errors = { "\"KEY is an invalid key\" when reading, \"KEY is an invalid index\" when writing an unknown key" },
    },
    {
      name = "Controls",
      summary = "The named controls of Data/Game/Controls.xml, reached as `Game.Controls`.",
      description = [[
`Game.Controls[name]` is the stored control itself (changing it changes the set);
`Game.Controls[name] = control` stores a copy. The file:

```xml
<?xml version="1.0" ?>
<Controls>
    <Control Name="Jump" Type="0" Button="75" />
</Controls>
```]],
      sample = "Game.Controls",
      indexed = { key = "string", type = "Control", access = "rw",
                  summary = "The stored control of that name (changing it changes the set); assigning stores a copy." },
      methods = {
        { name = "SaveToFile", summary = "Writes the set (names in byte order); the previous file stays as it was when the save fails.",
          signatures = { { params = { { "path", "string" } }, returns = {} } },
          errors = { "\"PATH couldn't be written.\\nOut of disk space? Invalid permissions?\"" } },
      },
      errors = { "\"NAME is an invalid index\" for a name the set does not have" },
    },
  },
  enumerations = {
    { name = "ButtonState", summary = "The state of a key or button in this frame.",
      values = { { "JustPressed", 0 }, { "JustReleased", 1 }, { "Released", 2 }, { "Pressed", 3 } } },
    { name = "MouseButton", summary = "Mouse button bits.", values = { { "Left", 1 }, { "Right", 2 }, { "Middle", 4 } } },
    { name = "ControlType", summary = "What a control reads.", values = { { "Keyboard", 0 }, { "Joystick", 1 } } },
    { name = "Direction", summary = "A joystick direction.", values = { { "Up", 0 }, { "Down", 1 }, { "Left", 2 }, { "Right", 3 }, { "Max", 4 } } },
    { name = "Key", summary = "Key codes (`Key.Esc` is 59).",
      values = {
          { "A", 1 }, { "B", 2 }, { "C", 3 }, { "D", 4 }, { "E", 5 }, { "F", 6 }, { "G", 7 }, { "H", 8 },
          { "I", 9 }, { "J", 10 }, { "K", 11 }, { "L", 12 }, { "M", 13 }, { "N", 14 }, { "O", 15 },
          { "P", 16 }, { "Q", 17 }, { "R", 18 }, { "S", 19 }, { "T", 20 }, { "U", 21 }, { "V", 22 },
          { "W", 23 }, { "X", 24 }, { "Y", 25 }, { "Z", 26 }, { "Number0", 27 }, { "Number1", 28 },
          { "Number2", 29 }, { "Number3", 30 }, { "Number4", 31 }, { "Number5", 32 }, { "Number6", 33 },
          { "Number7", 34 }, { "Number8", 35 }, { "Number9", 36 }, { "Pad0", 37 }, { "Pad1", 38 },
          { "Pad2", 39 }, { "Pad3", 40 }, { "Pad4", 41 }, { "Pad5", 42 }, { "Pad6", 43 }, { "Pad7", 44 },
          { "Pad8", 45 }, { "Pad9", 46 }, { "F1", 47 }, { "F2", 48 }, { "F3", 49 }, { "F4", 50 }, { "F5", 51 },
          { "F6", 52 }, { "F7", 53 }, { "F8", 54 }, { "F9", 55 }, { "F10", 56 }, { "F11", 57 }, { "F12", 58 },
          { "Esc", 59 }, { "Tilde", 60 }, { "Minus", 61 }, { "Equals", 62 }, { "Backspace", 63 },
          { "Tab", 64 }, { "OpenBrace", 65 }, { "CloseBrace", 66 }, { "Enter", 67 }, { "Colon", 68 },
          { "Quote", 69 }, { "Backslash", 70 }, { "Backslash2", 71 }, { "Comma", 72 }, { "Stop", 73 },
          { "Slash", 74 }, { "Space", 75 }, { "Insert", 76 }, { "Delete", 77 }, { "Home", 78 }, { "End", 79 },
          { "PageUp", 80 }, { "PageDown", 81 }, { "ArrowLeft", 82 }, { "ArrowRight", 83 }, { "ArrowUp", 84 },
          { "ArrowDown", 85 }, { "PadSlash", 86 }, { "PadMinus", 88 }, { "PadPlus", 89 }, { "PadDelete", 90 },
          { "PadEnter", 91 }, { "PrintScreen", 92 }, { "Pause", 93 }, { "AbntC1", 94 }, { "Yen", 95 },
          { "Kana", 96 }, { "Convert", 97 }, { "NoConvert", 98 }, { "At", 99 }, { "Circumflex", 100 },
          { "Colon2", 101 }, { "Kanji", 102 }, { "PadEquals", 103 }, { "Backquote", 104 },
          { "Semicolon", 105 }, { "Command", 106 }, { "Unknown1", 107 }, { "Unknown2", 108 },
          { "Unknown3", 109 }, { "Unknown4", 110 }, { "Unknown5", 111 }, { "Unknown6", 112 },
          { "Unknown7", 113 }, { "Unknown8", 114 }, { "Modifiers", 115 }, { "LeftShift", 115 },
          { "RightShift", 116 }, { "LeftControl", 117 }, { "RightControl", 118 }, { "Alt", 119 },
          { "AltGr", 120 }, { "LeftWindows", 121 }, { "RightWindows", 122 }, { "Menu", 123 },
          { "ScrollLock", 124 }, { "NumLock", 125 }, { "CapsLock", 126 }, { "Max", 127 },
      } },
  },
}
