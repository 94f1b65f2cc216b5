---@meta
-- The Tovik script API for the Lua language server. Generated from docs/api/*.lua by `make docs`: edit those files, not this one.

do
---The engine, reached through the global `Game`.
---@class Game
---@field Version string (read-only) The engine's version, "0.1.50408".
---@field Loggy Loggy (read-only) The logs.
---@field ScreenWidth integer (read-only) The width of the picture the game draws, 640, whatever the window's scale.
---@field ScreenHeight integer (read-only) The height of the picture the game draws, 480, whatever the window's scale.
---@field AbsolutePath string (read-only) The game's folder, with a trailing `/`.
---@field ArgumentTotal integer (read-only) The number of command-line arguments, the program included.
---@field Font Font (read-only) The default font, Content/Fonts/Font.pcx.
---@field Input Input (read-only) Keyboard, mouse and joysticks.
---@field Screeny Screeny (read-only) The screen manager: the stack of script screens.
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

---A directory search: lists the entries matching a wildcard path, filtered by file attributes. Every search adds to the same results.
---@class ForEach
---@field RequiredNone boolean Always false; writes are ignored.
---@field IgnoredNone boolean Always false; writes are ignored.
---@field RequiredReadOnly boolean Only read-only entries are listed.
---@field IgnoredReadOnly boolean Read-only entries are left out.
---@field RequiredHidden boolean Only hidden entries (names starting with a dot) are listed.
---@field IgnoredHidden boolean Hidden entries are left out.
---@field RequiredDirectories boolean Only folders are listed (the parent entry ".." among them).
---@field IgnoredDirectories boolean Folders are left out.
ForEach = {}

---A search for a wildcard path such as "Data/*.xml": in the last part, * stands for any run of characters and ? for any one, everything else for itself with case counting; "*.*" means "*". No attributes required or ignored.
---@param pattern string
---@return ForEach
function ForEach.Create(pattern) end

---Lists the matching entries and returns a new sequence of every path found by every search on this object so far, this one's last. Paths keep the pattern's folder part. A missing folder adds nothing.
---@return table
function ForEach:Search() end

---A drawing surface.
---@class Bitmap
---@field Width integer (read-only) The width in pixels.
---@field Height integer (read-only) The height in pixels.
---@field Copy Bitmap (read-only) A new independent bitmap with all the pixels.
---@field Clipping Rectangle The rectangle that limits all drawing into the bitmap (a copy when read).
Bitmap = {}

---A bitmap filled with the colour (0 when not given), or loaded from an image file: PNG, JPEG (colour, grey, CMYK), BMP (every header version, bit fields, run-length, top-down), TGA, PCX or LBM (ILBM, PBM, 24-bit). The format is recognised by the file's bytes, not its name. Colours come out as stored (no gamma applied); paletted images keep full 8-bit colours. Why a file was refused or what was converted is written to Logs/Debug.log and the terminal.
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

---Draws the bitmap as a sprite: magenta (255, 0, 255) pixels stay out, and so do the fully transparent pixels of an image loaded with alpha (they are stored as magenta with alpha 0).
---Error: "5 arguments is too many/little"
---@param target Bitmap
---@param at Point
---@overload fun(self: Bitmap, target: Bitmap, x: integer, y: integer)
function Bitmap:Draw(target, at) end

---Draws the bitmap as a sprite blended through the current blender (by each pixel's alpha with `Graphics.SetAlphaBlender()`).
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

---A font: a bitmap font, or a TrueType or OpenType face drawn anti-aliased at a size in pixels. TrueType text is UTF-8; a malformed byte or a character the face lacks draws as its replacement glyph, and Logs/Debug.log names each lacked character once per font.
---@class Font
---@field Height integer (read-only) The line height in pixels.
Font = {}

---Loads a font: a TrueType or OpenType file (recognised by its first bytes, whatever its name) drawn at `size` pixels (16 when left out), an image in any format `Bitmap.Create` reads (glyph boxes framed by palette index 255 in a paletted image, by yellow in a true-colour one, or by the first pixel's colour in one with alpha), or the library's own font files (.fnt, .dat, .txt). Other fonts than TrueType ones ignore `size` (pass nil to give `first` alone). A font image holds glyph boxes for the characters `first`, `first` + 1, ... in order, row after row, `first` being 32 (the space) when left out; other fonts ignore `first`. A font image whose boxes would run past U+10FFFF is refused. A .txt font lists lines of `file first [last]`, each placing the glyphs of a bitmap font file (or, for `-`, the next glyphs of the one before) at characters first to last; the file is taken as written when it exists, else beside the list, and is loaded as any font file is (lists may name lists, 8 deep; a TrueType face cannot be part of a list). Every font file must be a regular file of at most 256 MB (64 MB for a TrueType or OpenType one). Why a file was refused goes to Logs/Debug.log, and so does each character a font lacks, once per font, when it is first drawn (a bitmap font draws it as ^).
---Error: "PATH could not be loaded. (Out of memory or file doesn't exist?)"
---Error: "font size N is not between 1 and 1024 pixels"
---Error: "first character N is not between 1 and 1114111"
---@param path string
---@return Font
---@overload fun(path: string, size: integer): Font
---@overload fun(path: string, size: integer?, first: integer): Font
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

---A bitmap cut into a grid of equal frames, drawn one frame at a time.
---@class SpriteSheet
---@field Frames integer (read-only) How many whole frames the bitmap holds.
---@field FrameWidth integer (read-only) The width of a frame in pixels.
---@field FrameHeight integer (read-only) The height of a frame in pixels.
SpriteSheet = {}

---Cuts the bitmap into frames of frameWidth x frameHeight.
---Error: "A frame of W x H does not fit the bitmap of W x H. (Frames are at least one pixel and at most the bitmap's size.)"
---@param bitmap Bitmap
---@param frameWidth integer
---@param frameHeight integer
---@return SpriteSheet
function SpriteSheet.Create(bitmap, frameWidth, frameHeight) end

---Draws the frame with its top left at (x, y), mask-colour pixels left out, mirrored left to right with flipX and top to bottom with flipY.
---Error: "Frame N is not in the sheet. (Frames are 0 to LAST.)"
---Error: "The sprite sheet's bitmap is gone. (It was released.)"
---@param target Bitmap
---@param frame integer
---@param x integer
---@param y integer
---@param flipX? boolean
---@param flipY? boolean
function SpriteSheet:Draw(target, frame, x, y, flipX, flipY) end

---The same, blended through the current blender.
---Error: "Frame N is not in the sheet. (Frames are 0 to LAST.)"
---@param target Bitmap
---@param frame integer
---@param x integer
---@param y integer
---@param flipX? boolean
---@param flipY? boolean
function SpriteSheet:DrawTrans(target, frame, x, y, flipX, flipY) end

---The frame's region of the bitmap, as a new rectangle (x, y, width, height).
---Error: "Frame N is not in the sheet. (Frames are 0 to LAST.)"
---@param frame integer
---@return Rectangle
function SpriteSheet:Frame(frame) end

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

---One element of a dialog: a label, button, check box, edit box and so on.
---@class Dialog
---@field X integer Left edge in pixels.
---@field Y integer Top edge in pixels.
---@field XY Point The top left corner (a new point when read).
---@field Width integer Width in pixels.
---@field Height integer Height in pixels.
---@field Exit boolean Choosing the element closes the dialog (new buttons have it).
---@field Selected boolean Selected (check boxes, radio buttons, toggling buttons).
---@field GotFocus boolean (read-only) Has the input focus.
---@field GotMouse boolean (read-only) The mouse is over it.
---@field Hidden boolean Hidden and inactive.
---@field Disabled boolean Greyed out and inactive.
---@field Dirty boolean Is redrawn at the next step.
---@field Foreground integer Foreground colour.
---@field Background integer Background colour.
---@field Key integer Keyboard shortcut as a Key code (Key.A to Key.Z, Key.Enter, ...).
---@field Text string|nil Labels, text boxes, buttons and edit boxes: the text (nil for an edit box without a length).
---@field Push integer The element's first free number (the length of an edit box).
---@field Indent integer The element's second free number (the cursor of an edit box).
---@field OnClick function|nil Buttons: called with the element when it is chosen; returns a DialogReturn (Close ends the dialog, Ok keeps it). An error in it ends the dialog and reaches the script that ran it.
Dialog = {}

---A new element of the type.
---Error: "icon is not supported yet" for DialogType.IconButton
---Error: "invalid procedure" for any other number
---@param type DialogType
---@return Dialog
function Dialog.Create(type) end

---The elements a dialog is compiled from, in order.
---@class DialogBuilder
DialogBuilder = {}

---An empty builder.
---@return DialogBuilder
function DialogBuilder.Create() end

---Appends a copy of the element.
---@param element Dialog
function DialogBuilder:Add(element) end

---Removes the element at the 0-based index; later ones move down.
---Error: "invalid vector<T> subscript" outside the list
---@param index integer
function DialogBuilder:Remove(index) end

---A new dialog of copies of the elements; the builder keeps its own.
---@return DialogArray
function DialogBuilder:Compile() end

do
---A compiled dialog, run until it closes or stepped once a frame.
---@class DialogArray
---@field Foreground integer (read-only) The foreground colour lent while running (0 at first).
---@field Background integer (read-only) The background colour lent while running (0 at first).
---@field Font Font (read-only) The font lent while running; a box holding none before SetFont.
---@field Buffer Bitmap The bitmap the dialog draws into (not owned: once it is collected the dialog draws on the screen); a box holding none at first.
local DialogArray = {}

---The font the dialog uses. With own true the dialog takes the font over and destroys it when replaced or when the dialog goes.
---Error: "font is already owned" when own is true for a font the script does not own
---Error: "the dialog is running"
---@param font Font
---@param own? boolean
function DialogArray:SetFont(font, own) end

---One step of the dialog (input, click functions, drawing); false once it has closed, until ReInitialize. Its first step (and the first after ReInitialize) starts with an empty key buffer: keys typed before the dialog opened are not its input. It draws only what changed: a frame that clears its target must call Redraw every frame too. Runs without a window (tovik-test).
---@return boolean
function DialogArray:Update() end

---Runs the dialog until it closes, holding the frame loop; the index of the element that closed it. It starts with an empty key buffer: keys typed before it opened (the key that opened it, menu keys no script read) are not its input. Its input is recorded and replayed with the run (TOVIK_RECORD, TOVIK_REPLAY, Replay.Run); without a window and a recording it fails with a script error.
---@return integer
function DialogArray:DoDialog() end

---As DoDialog, restoring what was under the dialog; hides the mouse pointer after.
---@return integer
function DialogArray:Popup() end

---Restarts the dialog for Update, for example after it closed; the key buffer is emptied.
function DialogArray:ReInitialize() end

---Every element draws itself into the target.
function DialogArray:Redraw() end

---Colours every element and sets Foreground and Background.
---@param foreground integer
---@param background integer
function DialogArray:SetColors(foreground, background) end

---Moves the elements so that the dialog is centred on the screen.
function DialogArray:Center() end

---An alert box on the screen, with this dialog's colours and font, run like DoDialog (keys typed before it opened are not its input); the number of the button chosen (1 or 2; Escape chooses the last). Keys are Key codes (Key.A to Key.Z).
---Error: "invalid argument total"
---@param text string
---@param button string
---@param key integer
---@return integer
---@overload fun(self: DialogArray, text: string, first: string, second: string, firstKey: integer, secondKey: integer): integer
function DialogArray:Alert(text, button, key) end
end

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
---The engine's record of a game object, given to the object's Initialize; valid until the object is destroyed, then every use fails as a null object.
---@class GameObject
---@field Uid integer (read-only) The object's identity: the reference of its environment in the Tovik table.
---@field Name string (read-only) The script file's name without folders and extension; the name of the object's script table.
---@field Objector Objector (read-only) The object manager that holds the object.
---@field Stage Stage|nil (read-only) The stage that owns the object manager; nil for a manager without a stage.
local GameObject = {}

---Takes the object out of its manager's list: it is no longer updated, drawn, found or sent events, and is destroyed (its Destroy handler runs) at the start of the next update pass. Removing twice is harmless.
---Error: "at position 1 in stack: expected valid GameObject, got null"
function GameObject:Remove() end

---Reads the mirrored fields from the script table now: Location (a Point, default 0, 0), Width and Height (default 1), DrawOrder (default DrawOrder.Normal), YSortValue (0), AlwaysDraw (false), Team (0), TeamRank (0). The engine also does this after every call into the object.
---Error: "<file>: <Name>.<Field>: number expected, got <type>\nLogic error?" ("Point expected, got <type>" for Location), the file named from the game folder; the fields before it are already stored
---Error: "<file> defines no table <Name>: attempt to index a <type> value\n..." when the table is gone
function GameObject:Synchronize() end
end

do
---A stage's object manager: creates objects by registered name, updates them and sorts them into drawing order, draws those in view, sends them events and finds them. Objects go out as their script tables.
---@class Objector
local Objector = {}

---Creates an object from the script path registered under name with Game:RegisterObject, runs its Initialize with its GameObject and, when given, the extra argument (nil included), and appends it to the list. Returns the object's script table.
---Error: "%s is not a registered object"
---Error: a failing Initialize: its error text and "Syntax error?" on the next line; nothing is added
---Error: the script host's error for a file that cannot be loaded or run
---Error: "<file> defines no table <Name>: attempt to index a <type> value\nAn object file defines the table named like the file, Name.lua a table Name?"
---Error: "<file>: <Name>.<Handler>: attempt to call a <type> value\nLogic error?" for a handler, and the errors of Synchronize; nothing is added
---@param name string
---@return table
---@overload fun(self: Objector, name: string, extra: any): table
function Objector:Add(name) end

---The n-th object (from 1; n of 1 or less means the first) in list order whose name is exactly name, or nil.
---@param name string
---@return table|nil
---@overload fun(self: Objector, name: string, n: integer): table|nil
function Objector:Get(name) end

---Calls the handler On followed by event (exactly as given) on every listed object in list order, with the argument when one is given. Objects added meanwhile wait for the next broadcast; objects removed meanwhile are skipped. A failing handler ends the broadcast there.
---Error: a failing handler: its error text and "Syntax error?" on the next line
---Error: "<file>: <Name>.On<event>: attempt to call a <type> value\nLogic error?"
---@param event string
---@overload fun(self: Objector, event: string, argument: any)
function Objector:Broadcast(event) end

---Like Broadcast, always passing argument, to the objects whose Team is team and whose TeamRank is greater than rank (-1 when not given).
---Error: a failing handler: its error text and "Syntax error?" on the next line
---Error: "<file>: <Name>.On<event>: attempt to call a <type> value\nLogic error?"
---@param event string
---@param argument any
---@param team integer
---@overload fun(self: Objector, event: string, argument: any, team: integer, rank: integer)
function Objector:BroadcastToTeam(event, argument, team) end

---The first object in list order that covers the point (X <= x < X + Width, Y <= y < Y + Height), or nil.
---@param point Point
---@return table|nil
function Objector:GetObjectAtXY(point) end

---A new table of every object covering the point, in list order, at keys 1, 2, 3 ...; empty when there is none.
---@param point Point
---@return table
function Objector:GetObjectsAtXY(point) end
end

do
---The screen manager, reached as Game.Screeny: a stack of script screens. Every frame the top screen gets HandleInput(input), every screen Update(covered, top) from the top down, the screens that asked to go are destroyed, and the stack is drawn from the top down to the first screen that is not a popup. A screen file N.lua runs in an environment of its own and defines the table N, with any of Initialize, HandleInput, Update, Draw and Destroy, and IsPopup (read once after Initialize). Before each Update the table gets Reference (its environment number) and Remove (a Screen to call to ask for its removal).
---@class Screeny
---@field Total integer (read-only) Screens on the stack, those waiting for removal at the end of this frame's update included.
local Screeny = {}

---Makes a screen file known under a name; a new path replaces the old one.
---@param name string
---@param path string
function Screeny:Register(name, path) end

---Forgets a name; an unknown name is ignored.
---@param name string
function Screeny:Unregister(name) end

---Runs the registered screen file in a new environment, puts the screen on top of the stack and calls its Initialize. A screen added during an update is drawn in that frame and updated from the next one.
---Error: "<name> is not a registered screen"
---Error: the file's load or run error
---Error: "<file>: <Name>.Initialize: attempt to call a <type> value\nLogic error?" (a callback of the wrong kind fails the frame the same way)
---Error: "<Name> is nil.\nLogic error?" when the file defines no table <Name> (the terminal names the file: "<file> defines no table <Name>: attempt to index a nil value")
---@param name string
function Screeny:Add(name) end
end

do
---The value a screen finds in its table's Remove field: calling it asks for the screen's removal at the end of this frame's update. Asking twice removes the screen once; once the screen is gone the value fails with the null-object error.
---@class Screen
local Screen = {}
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

---A digital sound, loaded from a file or synthesised as a run of tone segments; played through the library's voices and saved as a RIFF WAVE file.
---@class Sample
Sample = {}

---Loads a sound file: WAV (8, 16, 24 and 32-bit PCM, float, u-law, a-law, ADPCM, the extensible header, streamed sizes), Ogg Vorbis, Opus, FLAC, AIFF or VOC, recognised by the file's bytes, not its name. 8-bit and 16-bit PCM load sample for sample; other encodings become 16-bit, rounded (the conversion, or why a file was refused, is written to Logs/Debug.log and the terminal). Or synthesises an 8-bit mono sample: `length` samples at `rate` per second, in which rate x duration samples are split into one equal segment per frequency, each starting at phase 0. Square is a rising ramp (x x amplitude + offset), Sine sin(2 pi x) x amplitude + offset, Triangle asin(sin(2 pi x)) x amplitude + offset, where x is n / rate x frequency; each value is truncated and its low 8 bits stored. Offset and amplitude use their low 8 bits. Samples no segment reaches stay 0.
---Error: "file couldn't be found or something"
---Error: "expected argument #7 to be a table!"
---Error: "invalid enumeration value"
---Error: "Couldn't allocate sample.\nInvalid rate?" (rate not 1 to 524287)
---Error: "Couldn't allocate sample.\nInvalid length?" (length below 1)
---Error: "Couldn't allocate sample.\nOut of memory?" (length over 8388608, or no memory)
---@param path string
---@return Sample
---@overload fun(rate: integer, length: integer, duration: integer, wave: SampleWave, offset: integer, amplitude: integer, frequencies: table): Sample
function Sample.Create(path) end

---Starts a voice playing the sample: volume and pan 0 to 255 (pan 0 left, 255 right), frequency 1000 for the recorded pitch; loops when `loop` is true. Values out of range are clamped. Returns the voice, negative when none was free; without a sound card the silent driver plays nothing and returns 0.
---@param volume integer
---@param pan integer
---@param frequency integer
---@param loop? boolean
---@return integer
function Sample:Play(volume, pan, frequency, loop) end

---Changes the voice playing this sample, if any, with the arguments of Play.
---@param volume integer
---@param pan integer
---@param frequency integer
---@param loop? boolean
function Sample:Adjust(volume, pan, frequency, loop) end

---Stops every voice playing this sample.
function Sample:Stop() end

---Writes the sample as a RIFF WAVE file (PCM, 8 or 16 bits, mono or stereo). The file is replaced only when the whole write succeeded.
---Error: "<path> couldn't be written.\nOut of disk space? Invalid permissions?"
---@param path string
function Sample:SaveToFile(path) end

---One playing field: a map drawn through a camera, shaders that recolour the visible cells and the object manager, driven by a stage script. The script file N.lua defines a table N with Map, TileSheet, Shaders, TileWidth, TileHeight, CameraWidth, CameraHeight, optionally TileImage, and the functions Initialize(self, stage), Update(self, elapsed) and Draw(self, target, point).
---@class Stage
---@field Objector Objector (read-only) The stage's object manager; it stops working once the stage is gone.
---@field TileWidth integer (read-only) The pixel width of a drawn cell.
---@field TileHeight integer (read-only) The pixel height of a drawn cell.
---@field Camera Rectangle (read-only) A new Rectangle (X, Y, CameraWidth, CameraHeight) in map cells; changing it does not move the camera.
---@field CameraXY Point (read-only) A new Point: the map cell shown in the view's top-left cell.
---@field CameraWidth integer (read-only) The camera width in cells.
---@field CameraHeight integer (read-only) The camera height in cells.
---@field Map Map|nil (read-only) The stage's map (nil while Initialize runs); it stops working once the stage is gone or a synchronisation replaces it.
---@field State State|nil (read-only) The State given to Create; the stage keeps it alive.
Stage = {}

---Runs the stage script in an environment of its own, calls its Initialize, synchronises, and builds the view (CameraWidth x CameraHeight cells) and the animated copy of the map (at most 8192 x 8192 cells: a larger map fails with "Couldn't allocate map.\nOut of memory?"). A Map or TileSheet object named by the script becomes the stage's and goes with it. A stage made inside a coroutine lives on after it; its scripts run on the main thread.
---Error: "Width is less than one.\nLogic error?"
---Error: "Height is less than one.\nLogic error?"
---Error: "Expect me to index a non-table?\nLogic error?"
---Error: "The map belongs to another stage.\nLogic error?"
---Error: "The tile sheet belongs to another stage.\nLogic error?"
---Error: "The camera is too large for a stage view.\nOut of memory?"
---Error: error .. "\nSyntax error?" -- Initialize failed or is missing
---Error: "<file>: <Name>.<Field>: number expected, got <type>\nLogic error?" for TileWidth, TileHeight, CameraWidth, CameraHeight, the file named from the game folder
---Error: "<file> defines no table <Name>: attempt to index a <type> value\nA stage file defines the table named like the file, Name.lua a table Name?"
---@param state State
---@param path string
---@return Stage
function Stage.Create(state, path) end

---Advances the tile animation by elapsed, calls the script's Update, then updates the objects.
---Error: "Tile " .. n .. " is not in the tile sheet.\nLogic error?"
---Error: error .. "\nSyntax error?"
---@param elapsed number
function Stage:Update(elapsed) end

---Fills the view at the camera, runs the shaders in order, draws the cells with the view's top-left corner at point, calls the script's Draw, then draws the objects that overlap the camera.
---Error: "Tile " .. n .. " is not in the tile sheet.\nLogic error?"
---Error: error .. "\nSyntax error?"
---@param target Bitmap
---@param point Point
function Stage:Draw(target, point) end

---Runs a shader script in an environment of its own and appends it to the shader list.
---@param path string
function Stage:AddShader(path) end

---Removes the shader at position i of the list, counting from 0.
---Error: "invalid vector<T> subscript"
---@param i integer
function Stage:RemoveShader(i) end

---Moves the camera by dx, dy cells; nothing is clamped.
---@param dx integer
---@param dy integer
function Stage:MoveCamera(dx, dy) end

---Puts the camera's top-left cell at the point.
---@param point Point
function Stage:SetCameraXY(point) end

---Reads the script table again: TileImage is read again (nil removes the art), a new Map or TileSheet replaces the old one (which goes once nothing uses it; the view keeps the map and sheet of creation), listed shaders are appended again, sizes are stored.
---Error: "Width is less than one.\nLogic error?"
---Error: "Height is less than one.\nLogic error?"
---Error: "Expect me to index a non-table?\nLogic error?"
---Error: "<file>: <Name>.<Field>: number expected, got <type>\nLogic error?"
function Stage:Synchronize() end

do
---One cell of a stage's view as a shader's Shade(cell) receives it; colours written last until the next draw.
---@class SMapTile
---@field Border integer The outline colour of the cell.
---@field Inner integer The fill colour of the cell.
local SMapTile = {}
end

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

---An ordered list of tiles numbered from 0: the palette a map's cells refer to.
---@class TileSheet
---@field Total integer (read-only) The number of tiles.
TileSheet = {}

---A new empty sheet, or the sheet stored in a tile sheet file.
---Error: path .. " is not a valid tile sheet.\nWrong file?"
---Error: path .. " is an older tile sheet version.\nWrong file?"
---Error: path .. " is a newer tile sheet version.\nWrong file?"
---Error: path .. " couldn't be opened.\nInvalid permissions? Stuff like that?"
---@return TileSheet
---@overload fun(path: string): TileSheet
function TileSheet.Create() end

---Appends a copy of the tile as tile number Total.
---@param tile TileSheetTile
function TileSheet:Add(tile) end

---Writes the sheet to a tile sheet file; an earlier file is replaced only when the whole sheet was written.
---Error: path .. " couldn't be opened.\nInvalid permissions? Stuff like that?"
---Error: path .. " couldn't be written.\nOut of disk space? Invalid permissions?"
---@param path string
function TileSheet:SaveToFile(path) end

---One tile: a border and an inner colour, and the tile that follows it in animation after Speed units of time.
---@class TileSheetTile
---@field Border integer The outline colour of a drawn cell.
---@field Inner integer The fill colour of a drawn cell.
---@field Next integer The number of the tile shown after this one; negative values store 0.
---@field Speed number How long a cell shows this tile before it switches to Next.
TileSheetTile = {}

---A new tile: opaque black, Next 0, Speed 0, unless set by the arguments (a single argument sets nothing).
---@return TileSheetTile
---@overload fun(border: integer, inner: integer): TileSheetTile
---@overload fun(border: integer, inner: integer, next: integer): TileSheetTile
---@overload fun(border: integer, inner: integer, next: integer, speed: number): TileSheetTile
function TileSheetTile.Create() end

---A grid of cells, each the number of a tile and five terrain flags.
---@class Map
---@field Width integer (read-only) The number of columns.
---@field Height integer (read-only) The number of rows.
---@field Version number (read-only) The map file version, 1.
Map = {}

---The map stored in a map file, or a new map of the given size with every cell zero (negative sizes count as 0).
---Error: "Not a map file.\nWrong file?"
---Error: "Older map version.\nWrong file?"
---Error: "Newer map version.\nWrong file?"
---Error: "Width cannot be zero.\nWrong file?"
---Error: "Height cannot be zero.\nWrong file?"
---Error: "Invalid map size.\nWrong file?"
---Error: "Couldn't allocate map.\nOut of memory?"
---Error: path .. " couldn't be opened.\nInvalid permissions? Stuff like that?"
---@param path string
---@return Map
---@overload fun(width: integer, height: integer): Map
function Map.Create(path) end

---The map's own cell at column X, row Y of the point; it stops working once the map is gone.
---Error: "Index is out o' bounds.\nLogic error?"
---@param point Point
---@return MapTile
function Map:GetTileAtXY(point) end

---Writes the map to a map file; an earlier file is replaced only when the whole map was written.
---Error: path .. " couldn't be opened.\nInvalid permissions? Stuff like that?"
---Error: path .. " couldn't be written.\nOut of disk space? Invalid permissions?"
---@param path string
function Map:SaveToFile(path) end

do
---One cell of a map: its tile number and terrain flags, which the engine keeps but never reads.
---@class MapTile
---@field Index integer The number of the cell's tile; negative values store 0.
---@field Impassable boolean Flag bit 0; any value but nil and false sets it.
---@field Water boolean Flag bit 1; any value but nil and false sets it.
---@field Wall boolean Flag bit 2; any value but nil and false sets it.
---@field Floor boolean Flag bit 3; any value but nil and false sets it.
---@field Special boolean Flag bit 4; any value but nil and false sets it.
local MapTile = {}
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
