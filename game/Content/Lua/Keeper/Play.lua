-- A game in progress: the stage of the current level, the score and the lives. The stage's
-- objects (Content/Lua/Stage) move themselves; this module sees what they run into.
-- luacheck: globals Keeper
local Play = {}

local Sounds, HighScores = Keeper.Sounds, Keeper.HighScores

-- The view: 20 x 13 cells of 24 pixels, its top-left corner at (80, 84) on the screen.
Keeper.tile = 24
Keeper.origin = Point.Create(80, 84)
Keeper.viewCells = Point.Create(20, 13)
-- The beetles' teams: a broadcast can reach one team only.
Keeper.CRAWLERS, Keeper.HUNTERS = 1, 2

local stage = nil -- the Stage of the current level, nil between games
local score, lives, levelNumber = 0, 0, 0
local flashLeft = 0 -- seconds the alarm shader still shows after a bite

local colours = {
    white = Graphics.MakeColor(255, 255, 255),
    gold = Graphics.MakeColor(250, 220, 40),
    panel = Graphics.MakeColor(24, 48, 24),
    frame = Graphics.MakeColor(90, 140, 90),
}

local function StartLevel(number)
    levelNumber = number
    Keeper.level = Keeper.levels[number] -- read by the stage script while the stage is made
    -- The stage runs Content/Lua/Stage/Field.lua, which builds the map and adds the objects.
    -- The State given here is the stage's own: the field keeps the flower count in it.
    stage = Stage.Create(State.Create(), Keeper.folder .. "Stage/Field.lua")
    flashLeft = 0
    Game.Loggy:Write("Level " .. number .. ": " .. Keeper.level.Name .. ", " .. stage.State.Flowers .. " flowers\n")
end

function Play.Start()
    score, lives = 0, 3
    Sounds.Play("start")
    Game.Loggy:Write("New game\n")
    StartLevel(1)
end

function Play.IsRunning() return stage ~= nil end

-- The game ends: the score goes into the high score table and the title screen comes back.
local function Finish(text)
    local rank = HighScores.Add(score, Keeper.level.Name)
    Keeper.lastResult = text .. ": " .. score .. " points" .. (rank and (", high score number " .. rank) or "")
    Game.Loggy:Write(Keeper.lastResult .. "\n")
    -- Dropping the last reference to the stage lets it go with its map, sheet and objects.
    stage = nil
    Game.Screeny:Add("Title")
end

local function PickFlower(flower, gardener)
    flower.Box:Remove() -- gone from the list at once, destroyed at the next update pass
    local state = stage.State
    state.Flowers = state.Flowers - 1
    score = score + 10
    Sounds.Play("pick")
    Game.Loggy:Write("Flower picked: score " .. score .. ", " .. state.Flowers .. " left\n")
    -- The hunters hear it and come after the gardener for a while; the crawlers do not.
    stage.Objector:BroadcastToTeam("Alarm", gardener.Location, Keeper.HUNTERS)
    if state.Flowers > 0 then return end
    score = score + 50 * lives
    Sounds.Play("level")
    if levelNumber < #Keeper.levels then
        StartLevel(levelNumber + 1)
    else
        Finish("Every garden kept")
    end
end

local function Bitten()
    lives = lives - 1
    Sounds.Play("bite")
    Game.Loggy:Write("Bitten: " .. lives .. " lives left\n")
    if lives == 0 then
        Sounds.Play("over")
        Finish("Game over")
        return
    end
    -- Every object hears it: the beetles and the gardener go back to where they started.
    stage.Objector:Broadcast("Scatter")
    -- For a second the garden is lit red by a second shader, removed again in Update.
    if flashLeft <= 0 then stage:AddShader(Keeper.folder .. "Stage/Alarm.lua") end
    flashLeft = 1
end

function Play.Update(elapsed)
    stage:Update(elapsed) -- tile animation, the stage script, then every object
    if flashLeft > 0 then
        flashLeft = flashLeft - elapsed
        if flashLeft <= 0 then stage:RemoveShader(1) end -- shaders count from 0: Evening is 0
    end
    -- What stands on the gardener's cell: objects come back as their script tables.
    local objects = stage.Objector
    local gardener = objects:Get("Gardener")
    local here = objects:GetObjectsAtXY(gardener.Location)
    for _, object in ipairs(here) do
        if object.Box.Name == "Beetle" then return Bitten() end
    end
    for _, object in ipairs(here) do
        if object.Box.Name == "Flower" then return PickFlower(object, gardener) end
    end
end

local function DrawPanel(target)
    local font = Game.Font
    target:DrawPrimitive(Rectangle.Create(72, 16, 495, 56), PrimitiveMode.Filled, colours.panel)
    target:DrawPrimitive(Rectangle.Create(72, 16, 495, 56), PrimitiveMode.Lined, colours.frame)
    font:Draw(target, FontDrawType.Left, 84, 26, colours.white, "SCORE " .. score)
    local best = HighScores.List()[1]
    font:Draw(target, FontDrawType.Right, 556, 26, colours.white, "BEST " .. math.max(score, best and best.score or 0))
    local title = "LEVEL " .. levelNumber .. "/" .. #Keeper.levels .. ": " .. Keeper.level.Name
    font:Draw(target, FontDrawType.Centered, 320, 26, colours.gold, title)
    font:Draw(target, FontDrawType.Left, 84, 50, colours.white, "LIVES")
    for life = 1, lives do
        target:DrawPrimitive(Rectangle.Create(124 + life * 14, 48, 9, 9), PrimitiveMode.Filled, colours.gold)
    end
    local left = "FLOWERS LEFT " .. stage.State.Flowers
    font:Draw(target, FontDrawType.Right, 556, 50, colours.white, left)
end

local viewArea = Rectangle.Create(Keeper.origin.X, Keeper.origin.Y, Keeper.viewCells.X * Keeper.tile - 1,
    Keeper.viewCells.Y * Keeper.tile - 1)

function Play.Draw(target)
    DrawPanel(target)
    -- The cells seen by the camera, shaded, then the stage script's Draw, then the objects.
    stage:Draw(target, Keeper.origin)
    if Game.IsPaused then
        -- Dimmed while paused: the translucent blender mixes in 60% of black. With the option
        -- EnableTranslucentBlending off, translucent drawing is solid and the view goes dark.
        Graphics.SetTranslucentBlender(150)
        target:DrawPrimitive(viewArea, PrimitiveMode.Filled, Graphics.MakeColor(0, 0, 0))
        Graphics.SetSolidMode()
    else
        Game.Font:Draw(target, FontDrawType.Centered, 320, 420, colours.frame,
            "ARROWS WALK   P PAUSE   F2 OPTIONS   ESC QUIT")
    end
end

return Play
