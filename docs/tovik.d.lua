---@meta
-- The Tovik script API for the Lua language server. Generated from docs/api/*.lua by `make docs`: edit those files, not this one.

do
---The engine, reached through the global `Game`.
---@class Game
---@field Version string (read-only) The engine's version, "0.1.50408".
---@field Loggy Loggy (read-only) The logs.
---@field ScreenWidth integer (read-only) The window's width in pixels.
---@field ScreenHeight integer (read-only) The window's height in pixels.
---@field AbsolutePath string (read-only) The game's folder, with a trailing `/`.
---@field ArgumentTotal integer (read-only) The number of command-line arguments, the program included.
---@field Font Font (read-only) The default font, Content/Fonts/Font.pcx.
---@field Input Input (read-only) Keyboard, mouse and joysticks.
---@field Controls Controls? (read-only) The named controls of Data/Game/Controls.xml; nil while `Core.Initialize` runs.
---@field ShowMouse boolean A flag kept for scripts.
---@field IsPaused boolean (read-only) Set by `Pause`, cleared by `Continue` (the engine keeps running either way).
---@field CurrentTime number (read-only) The clock of this frame, in seconds.
---@field ElapsedTime number (read-only) Seconds since the previous frame (0 in the first).
---@field Options State (read-only) The options, loaded from Data/Game/Options.state at start and saved at a normal quit.
local Game = {}

---Ends the game once the current frame is finished.
function Game:Quit() end

---A command-line argument; 0 is the program.
---Error: "invalid index: invalid vector<T> subscript" for an index outside 0 .. ArgumentTotal - 1
---@param index integer
---@return string
function Game:Argument(index) end

---Sets `IsPaused`.
function Game:Pause() end

---Clears `IsPaused`.
function Game:Continue() end

---Registers the object script at `path` under `name`, replacing an earlier one.
---@param path string
---@param name string
function Game:RegisterObject(path, name) end

---Forgets the object registered under `name`.
---@param name string
function Game:UnregisterObject(name) end

---The path registered under `name`, or nil when unknown.
---@param name string
---@return string?
function Game:GetObjectRegisteredPath(name) end
end

---A drawing surface.
---@class Bitmap
---@field Width integer (read-only) The width in pixels.
---@field Height integer (read-only) The height in pixels.
---@field Copy Bitmap (read-only) A new independent bitmap with all the pixels.
---@field Clipping Rectangle The rectangle that limits all drawing into the bitmap (a copy when read).
Bitmap = {}

---A bitmap filled with the colour (0 when not given), or loaded from an image file.
---Error: "Couldn't allocate bitmap. (Out of memory?)" for sizes that are not positive or above 1 GiB of pixels
---Error: "Couldn't load bitmap: PATH (Out of memory? Invalid filename?)"
---@param width integer
---@param height integer
---@param colour? integer
---@return Bitmap
---@overload fun(path: string): Bitmap
function Bitmap.Create(width, height, colour) end

---Copies pixels to the target: all of them, from a point on, a rectangle (to a point or (0, 0)), or the same with numbers.
---Error: "5 arguments is invalid" (the count includes the bitmap itself)
---@param target Bitmap
---@overload fun(self: Bitmap, target: Bitmap, from: Point)
---@overload fun(self: Bitmap, target: Bitmap, source: Rectangle, to?: Point)
---@overload fun(self: Bitmap, target: Bitmap, sx: integer, sy: integer, width: integer, height: integer)
---@overload fun(self: Bitmap, target: Bitmap, sx: integer, sy: integer, dx: integer, dy: integer, width: integer, height: integer)
function Bitmap:BlitTo(target) end

---Fills the bitmap with the colour, or 0.
---@param colour? integer
function Bitmap:Clear(colour) end

---Draws the bitmap as a sprite: magenta (255, 0, 255) pixels stay out.
---Error: "5 arguments is too many/little"
---@param target Bitmap
---@param at Point
---@overload fun(self: Bitmap, target: Bitmap, x: integer, y: integer)
function Bitmap:Draw(target, at) end

---Draws the bitmap as a sprite blended through the current blender.
---Error: "5 arguments are too many/little"
---@param target Bitmap
---@param at Point
---@overload fun(self: Bitmap, target: Bitmap, x: integer, y: integer)
function Bitmap:DrawTrans(target, at) end

---Draws one pixel, a line, or a rectangle outline or area.
---Error: "Invalid primitive mode.\nLogic error?"
---@param at Point
---@param colour integer
---@overload fun(self: Bitmap, from: Point, to: Point, colour: integer)
---@overload fun(self: Bitmap, shape: Rectangle, mode: PrimitiveMode, colour: integer)
function Bitmap:DrawPrimitive(at, colour) end

---A bitmap font.
---@class Font
---@field Height integer (read-only) The line height in pixels.
Font = {}

---Loads a font image.
---Error: "PATH could not be loaded. (Out of memory or file doesn't exist?)"
---@param path string
---@return Font
function Font.Create(path) end

---Writes one line whose top is at y: `Left` starts it at x, `Right` ends it at x, `Centered` centres it on x. Without a background only the letters are written.
---Error: "invalid arguments"
---Error: "Invalid font type given. (Logic error?)"
---@param target Bitmap
---@param type FontDrawType
---@param at Point
---@param colour integer
---@param text string
---@overload fun(self: Font, target: Bitmap, type: FontDrawType, at: Point, colour: integer, background: integer, text: string)
---@overload fun(self: Font, target: Bitmap, type: FontDrawType, x: integer, y: integer, colour: integer, text: string)
---@overload fun(self: Font, target: Bitmap, type: FontDrawType, x: integer, y: integer, colour: integer, background: integer, text: string)
function Font:Draw(target, type, at, colour, text) end

---Spreads the words from x1 to x2 when that needs at most `diff` extra pixels, else writes the text from x1.
---@param target Bitmap
---@param x1 integer
---@param x2 integer
---@param y integer
---@param diff integer
---@param colour integer
---@param text string
---@overload fun(self: Font, target: Bitmap, x1: integer, x2: integer, y: integer, diff: integer, colour: integer, background: integer, text: string)
function Font:DrawJustified(target, x1, x2, y, diff, colour, text) end

---The width of the text in pixels.
---@param text string
---@return integer
function Font:Measure(text) end

---Colours and blenders.
---@class Graphics
Graphics = {}

---A colour in the screen's format, or the four bytes of a 32-bit colour with alpha.
---Error: "invalid arguments"
---@param red integer
---@param green integer
---@param blue integer
---@return integer
---@overload fun(red: integer, green: integer, blue: integer, alpha: integer): integer
function Graphics.MakeColor(red, green, blue) end

---The red part of a colour.
---@param colour integer
---@return integer
function Graphics.GetRed(colour) end

---The green part of a colour.
---@param colour integer
---@return integer
function Graphics.GetGreen(colour) end

---The blue part of a colour.
---@param colour integer
---@return integer
function Graphics.GetBlue(colour) end

---The alpha part of a colour (0 below 32 bits).
---@param colour integer
---@return integer
function Graphics.GetAlpha(colour) end

---Blends by adding the colour at `alpha`/255.
---Error: "Invalid index, `EnableAdditiveBlending'.\nLogic error?" when the option is missing
---@param alpha integer
---@overload fun(red: integer, green: integer, blue: integer, alpha: integer)
function Graphics.SetAdditiveBlender(alpha) end

---Blends by mixing in `alpha`/255 of the colour.
---Error: "Invalid index, `EnableTranslucentBlending'.\nLogic error?" when the option is missing
---@param alpha integer
function Graphics.SetTranslucentBlender(alpha) end

---Blends by each pixel's own alpha (32-bit colours).
function Graphics.SetAlphaBlender() end

---Primitives are drawn solid again.
function Graphics.SetSolidMode() end

do
---Keyboard, mouse and joysticks, reached as `Game.Input`; answers for this frame (the same all frame long).
---@class Input
---@field LastKeyPressed integer (read-only) The lowest key code that went down this frame, or -1.
---@field MouseXY Point (read-only) The cursor position as a new Point.
---@field MouseDifference Point (read-only) The previous minus the current cursor position.
---@field MouseMoved boolean (read-only) Whether the cursor moved this frame.
---@field JoystickTotal integer (read-only) The number of joysticks.
local Input = {}

---The state of a `Key` code (0 .. 126).
---Error: "Key attempted to be accessed was out of bounds. (Logic error?)"
---@param key Key
---@return ButtonState
function Input:KeyState(key) end

---The state of the `MouseButton` bits given: down when any of them is.
---@param mask MouseButton
---@return ButtonState
function Input:MouseButton(mask) end

---The lowest button of the joystick that went down this frame (or -1); with a button, that button's state.
---Error: "Out of bounds joystick. (Logic error?)"
---Error: "Out of bounds joystick index or button index. (Logic error?)"
---@param joystick integer
---@return integer
---@overload fun(self: Input, joystick: integer, button: integer): ButtonState
function Input:JoystickButton(joystick) end

---Empties the buffer of typed characters.
function Input:ClearKeyBuffer() end

---Joystick 0's vertical and horizontal `Direction` (nil when centred) and their two states; a single nil with no joystick.
---@return Direction?
---@return Direction?
---@return ButtonState
---@return ButtonState
function Input:JoystickDirection() end
end

---A key or joystick button (or joystick 0 direction) under a name.
---@class Control
---@field Type ControlType Keyboard or joystick.
---@field Button integer A key code; a joystick button; or -1 up, -2 down, -3 left, -4 right of joystick 0.
Control = {}

---A new control (keyboard, button 0 unless given).
---@param type? ControlType
---@param button? integer
---@return Control
function Control.Create(type, button) end

---The control's state; a joystick direction that is not held gives nil.
---Error: "invalid `Type'"
---@param input Input
---@return ButtonState?
function Control:State(input) end

do
---The named controls of Data/Game/Controls.xml, reached as `Game.Controls`.
---@class Controls
---@field [string] Control The stored control of that name (changing it changes the set); assigning stores a copy.
local Controls = {}

---Writes the set (names in byte order); the previous file stays as it was when the save fails.
---Error: "PATH couldn't be written.\nOut of disk space? Invalid permissions?"
---@param path string
function Controls:SaveToFile(path) end
end

do
---The engine's logs, reached as `Game.Loggy`.
---@class Loggy
local Loggy = {}

---Appends text to a log; no line break is added. Without a log, writes to Logs/Script.log; an index names log 0 (Tovik), 1 (Debug) or 2 (Script).
---Error: "no log at index 5"
---Error: "no log named Foo"
---@param text string
---@overload fun(self: Loggy, index: integer, text: string)
---@overload fun(self: Loggy, name: string, text: string)
function Loggy:Write(text) end
end

---Two 32-bit integer coordinates.
---@class Point
---@field X integer The horizontal coordinate.
---@field Y integer The vertical coordinate.
---@operator add(Point): Point
---@operator sub(Point): Point
---@operator mul(Point): Point
---@operator div(Point): Point
Point = {}

---A new point; missing coordinates are 0.
---@param x? integer
---@param y? integer
---@return Point
function Point.Create(x, y) end

---A position and a size, 32-bit integers.
---@class Rectangle
---@field X integer The left edge.
---@field Y integer The top edge.
---@field Width integer The width.
---@field Height integer The height.
---@field XY Point The position as a new Point; assigning a Point moves the rectangle.
Rectangle = {}

---A new rectangle; missing values are 0.
---@return Rectangle
---@overload fun(x: integer, y: integer): Rectangle
---@overload fun(x: integer, y: integer, width: integer, height: integer): Rectangle
function Rectangle.Create() end

---True when the two rectangles share at least one pixel.
---@param other Rectangle
---@return boolean
function Rectangle:Collision(other) end

---True when this rectangle lies within the other, edges included.
---@param other Rectangle
---@return boolean
function Rectangle:Inside(other) end

---A tree of named values kept in the engine's state file format.
---@class State
---@field [string] number|string|boolean|STable The children: reading gives a leaf's value or a view of a table node; writing stores a copy.
State = {}

---An empty state, or the state loaded from the file at `path`.
---Error: "Invalid file.\nNo header `Table'" (and others) for a file that cannot be loaded
---@return State
---@overload fun(path: string): State
function State.Create() end

---A new Lua table with the children of a state or view (child tables as views).
---Error: "state expected"
---@param state State|STable
---@return table
function State.ToTable(state) end

---Writes the tree; the previous file stays as it was when the save cannot be completed.
---Error: "PATH couldn't be written."
---@param path string
function State:SaveToFile(path) end

do
---A view of a table node inside a State, read and written like the State itself.
---@class STable
---@field [string] number|string|boolean|STable The children of the node, as for a State.
local STable = {}
end

---The engine: its properties, logs, input, controls and options.
---@type Game
Game = nil

---Defined by the game: the functions the engine calls.
Core = {}

---Called once at start (required); `Game.Controls` is not loaded yet.
---@param core table
function Core.Initialize(core) end

---Called every frame before drawing (optional).
---@param core table
function Core.Update(core) end

---Called every frame with the frame's double buffer (optional); the engine then writes the FPS line and shows the frame.
---@param core table
---@param target Bitmap
function Core.Draw(core, target) end

---Defined by the game: a table the engine keeps for object and screen scripts.
Tovik = {}

---Defined by the game: helpers the engine calls.
Utilities = {}

---A fresh environment for object, stage, screen and shader scripts: a copy of the globals.
---@return table
function Utilities.DuplicateGlobalTable() end

---How `Bitmap:DrawPrimitive` draws a rectangle.
---@enum PrimitiveMode
PrimitiveMode = {
    Lined = 0,
    Filled = 1,
}

---Where `Font:Draw` places a line against its x.
---@enum FontDrawType
FontDrawType = {
    Left = 0,
    Right = 1,
    Centered = 2,
    Max = 3,
}

---The state of a key or button in this frame.
---@enum ButtonState
ButtonState = {
    JustPressed = 0,
    JustReleased = 1,
    Released = 2,
    Pressed = 3,
}

---Mouse button bits.
---@enum MouseButton
MouseButton = {
    Left = 1,
    Right = 2,
    Middle = 4,
}

---What a control reads.
---@enum ControlType
ControlType = {
    Keyboard = 0,
    Joystick = 1,
}

---A joystick direction.
---@enum Direction
Direction = {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    Max = 4,
}

---Key codes (`Key.Esc` is 59).
---@enum Key
Key = {
    A = 1,
    B = 2,
    C = 3,
    D = 4,
    E = 5,
    F = 6,
    G = 7,
    H = 8,
    I = 9,
    J = 10,
    K = 11,
    L = 12,
    M = 13,
    N = 14,
    O = 15,
    P = 16,
    Q = 17,
    R = 18,
    S = 19,
    T = 20,
    U = 21,
    V = 22,
    W = 23,
    X = 24,
    Y = 25,
    Z = 26,
    Number0 = 27,
    Number1 = 28,
    Number2 = 29,
    Number3 = 30,
    Number4 = 31,
    Number5 = 32,
    Number6 = 33,
    Number7 = 34,
    Number8 = 35,
    Number9 = 36,
    Pad0 = 37,
    Pad1 = 38,
    Pad2 = 39,
    Pad3 = 40,
    Pad4 = 41,
    Pad5 = 42,
    Pad6 = 43,
    Pad7 = 44,
    Pad8 = 45,
    Pad9 = 46,
    F1 = 47,
    F2 = 48,
    F3 = 49,
    F4 = 50,
    F5 = 51,
    F6 = 52,
    F7 = 53,
    F8 = 54,
    F9 = 55,
    F10 = 56,
    F11 = 57,
    F12 = 58,
    Esc = 59,
    Tilde = 60,
    Minus = 61,
    Equals = 62,
    Backspace = 63,
    Tab = 64,
    OpenBrace = 65,
    CloseBrace = 66,
    Enter = 67,
    Colon = 68,
    Quote = 69,
    Backslash = 70,
    Backslash2 = 71,
    Comma = 72,
    Stop = 73,
    Slash = 74,
    Space = 75,
    Insert = 76,
    Delete = 77,
    Home = 78,
    End = 79,
    PageUp = 80,
    PageDown = 81,
    ArrowLeft = 82,
    ArrowRight = 83,
    ArrowUp = 84,
    ArrowDown = 85,
    PadSlash = 86,
    PadMinus = 88,
    PadPlus = 89,
    PadDelete = 90,
    PadEnter = 91,
    PrintScreen = 92,
    Pause = 93,
    AbntC1 = 94,
    Yen = 95,
    Kana = 96,
    Convert = 97,
    NoConvert = 98,
    At = 99,
    Circumflex = 100,
    Colon2 = 101,
    Kanji = 102,
    PadEquals = 103,
    Backquote = 104,
    Semicolon = 105,
    Command = 106,
    Unknown1 = 107,
    Unknown2 = 108,
    Unknown3 = 109,
    Unknown4 = 110,
    Unknown5 = 111,
    Unknown6 = 112,
    Unknown7 = 113,
    Unknown8 = 114,
    Modifiers = 115,
    LeftShift = 115,
    RightShift = 116,
    LeftControl = 117,
    RightControl = 118,
    Alt = 119,
    AltGr = 120,
    LeftWindows = 121,
    RightWindows = 122,
    Menu = 123,
    ScrollLock = 124,
    NumLock = 125,
    CapsLock = 126,
    Max = 127,
}

---Where an object is drawn among the others.
---@enum DrawOrder
DrawOrder = {
    First = 0,
    Last = 1,
    Normal = 2,
    Max = 3,
}

---The wave forms of generated sounds.
---@enum SampleWave
SampleWave = {
    Square = 0,
    Sine = 1,
    Triangle = 2,
}

---The kinds of dialog elements.
---@enum DialogType
DialogType = {
    Clear = 0,
    Box = 1,
    Bitmap = 2,
    LeftLabel = 3,
    CenterLabel = 4,
    RightLabel = 5,
    Button = 6,
    Check = 7,
    RadioButton = 8,
    IconButton = 9,
    EditBox = 10,
    Textbox = 11,
}

---What a dialog element's handler asks of the dialog (bits).
---@enum DialogReturn
DialogReturn = {
    Ok = 0,
    Close = 1,
    Redraw = 2,
    RedrawSelf = 4,
    RequestFocus = 8,
    UsedCharacter = 16,
    RedrawAll = 32,
    IgnoreMouse = 64,
}
