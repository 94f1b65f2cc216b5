-- The title screen: the game's name, how to play, the result of the last game and the high
-- scores. Enter starts a game. It covers the whole window, so it is not a popup.
-- luacheck: globals Title Keeper
Title = {}

local white = Graphics.MakeColor(255, 255, 255)
local gold = Graphics.MakeColor(250, 220, 40)
local green = Graphics.MakeColor(24, 48, 24)
local leaf = Graphics.MakeColor(90, 140, 90)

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

function Title:Initialize()
    self.border = MakeBorder()
    Game.Loggy:Write("Title screen up\n")
end

-- The top screen gets the input first, then every screen its Update, in the same frame. The
-- screen's Remove is given to it before each Update (not before the first HandleInput), so the
-- key is noted here and acted on in Update.
function Title:HandleInput(input)
    self.start = input:KeyState(Key.Enter) == ButtonState.JustPressed
end

function Title:Update()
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
end
