-- The title screen: the game's name, how to play, the result of the last game and the high
-- scores. Enter starts a game. It covers the whole window, so it is not a popup.
-- luacheck: globals Title Keeper
Title = {}

local white = Graphics.MakeColor(255, 255, 255)
local gold = Graphics.MakeColor(250, 220, 40)
local green = Graphics.MakeColor(24, 48, 24)
local leaf = Graphics.MakeColor(90, 140, 90)
-- "Grüße · Ευγεια · Удачи" in UTF-8, for the TrueType face.
local greeting = "Gr\195\188\195\159e \194\183 \206\149\207\133\206\179\206\181\206\185\206\177 "
    .. "\194\183 \208\163\208\180\208\176\209\135\208\184"

-- A border of leaves, drawn once into a bitmap of its own and copied to the screen every frame.
local function MakeBorder()
    local border = Bitmap.Create(640, 480, green)
    for x = 0, 639, 16 do
        for _, y in ipairs({ 8, 464 }) do
            border:DrawPrimitive(Rectangle.Create(x + 2, y, 10, 6), PrimitiveMode.Filled, leaf)
        end
    end
    border:DrawPrimitive(Rectangle.Create(40, 40, 559, 399), PrimitiveMode.Lined, leaf)
    return border
end

-- A gardener walking along the bottom of the screen: four frames on a sprite sheet drawn here,
-- mirrored while it walks left. Magenta is the mask colour.
local function MakeWalker()
    local frames = Bitmap.Create(64, 16, Graphics.MakeColor(255, 0, 255))
    local skin, brown = Graphics.MakeColor(240, 190, 150), Graphics.MakeColor(120, 70, 20)
    for frame = 0, 3 do
        local x = frame * 16
        local stride = frame % 2 == 0 and 2 or 0
        frames:DrawPrimitive(Rectangle.Create(x + 5, 1, 5, 5), PrimitiveMode.Filled, skin)
        frames:DrawPrimitive(Rectangle.Create(x + 9, 3, 0, 0), PrimitiveMode.Filled, green) -- the eye looks ahead
        frames:DrawPrimitive(Rectangle.Create(x + 4, 7, 7, 4), PrimitiveMode.Filled, gold)
        frames:DrawPrimitive(Rectangle.Create(x + 5 - stride, 12, 1, 3), PrimitiveMode.Filled, brown)
        frames:DrawPrimitive(Rectangle.Create(x + 9 + stride, 12, 1, 3), PrimitiveMode.Filled, brown)
    end
    return SpriteSheet.Create(frames, 16, 16)
end

function Title:Initialize()
    self.border = MakeBorder()
    self.walker = { sheet = MakeWalker(), x = 200, step = 1, frame = 0, wait = 60 }
    -- DejaVu Sans, which the build puts beside the default font; the default font where it is not.
    local loaded, face = pcall(Font.Create, Game.AbsolutePath .. "Content/Fonts/DejaVuSans.ttf", 14)
    self.face = loaded and face or Game.Font
    Game.Loggy:Write("Title screen up\n")
end

-- The top screen gets the input first, then every screen its Update, in the same frame. The
-- screen's Remove is given to it before each Update (not before the first HandleInput), so the
-- key is noted here and acted on in Update.
function Title:HandleInput(input)
    self.start = input:KeyState(Key.Enter) == ButtonState.JustPressed
end

function Title:Update()
    -- After a second's wait, one walk to the right end and back, then the gardener stands: the
    -- title holds still at first and at last, as screenshots and picture comparisons need.
    local walker = self.walker
    walker.wait = walker.wait - 1
    if walker.wait < 0 and walker.step ~= 0 then
        walker.x = walker.x + walker.step
        if walker.x >= 424 then walker.step = -1 end
        if walker.x <= 200 then walker.step = 0 end
        walker.frame = math.floor(walker.x / 6) % walker.sheet.Frames
    end
    if self.start then
        Game.Loggy:Write("Title screen closed\n")
        Keeper.Play.Start()
        self.Remove() -- a Screen: asks for this screen to go at the end of the frame's update
    end
end

function Title:Draw(target)
    local font = Game.Font
    self.border:BlitTo(target)
    font:Draw(target, FontDrawType.Centered, 320, 70, gold, "G A R D E N   K E E P E R")
    font:Draw(target, FontDrawType.Centered, 320, 100, white, "Pick every flower in the garden.")
    font:Draw(target, FontDrawType.Centered, 320, 114, white,
        "Keep away from the beetles: three bites and the game is over.")
    font:Draw(target, FontDrawType.Centered, 320, 128, white, "Hunters (purple) come after you when you pick a flower.")
    if Keeper.lastResult then font:Draw(target, FontDrawType.Centered, 320, 170, gold, Keeper.lastResult) end

    font:Draw(target, FontDrawType.Centered, 320, 210, gold, "HIGH SCORES")
    local list = Keeper.HighScores.List()
    if #list == 0 then font:Draw(target, FontDrawType.Centered, 320, 230, white, "none yet") end
    for rank, entry in ipairs(list) do
        local y = 218 + rank * 14
        font:Draw(target, FontDrawType.Right, 300, y, white, rank .. ".  " .. entry.score)
        font:Draw(target, FontDrawType.Left, 330, y, white, entry.level)
    end

    font:Draw(target, FontDrawType.Centered, 320, 360, gold, "Press Enter to play")
    font:Draw(target, FontDrawType.Centered, 320, 380, leaf, "Arrows walk   P pauses   F2 options   Esc quits")
    self.face:Draw(target, FontDrawType.Centered, 320, 398, leaf, greeting)
    local walker = self.walker
    walker.sheet:Draw(target, walker.frame, walker.x, 418, walker.step < 0)
end
