-- The pause popup: the game stops until P is pressed again. A popup lets the screens under it
-- show; the game itself is drawn after the screens (by Core.Draw) and leaves the bottom band free
-- for this banner while paused.
-- luacheck: globals Pause Keeper
Pause = { IsPopup = true }

function Pause:Initialize()
    Game:Pause()
    Game.Loggy:Write("Paused\n")
    Keeper.Sounds.Play("pause")
end

-- As on the title screen: the key is noted in HandleInput, acted on in Update.
function Pause:HandleInput(input)
    self.resume = input:KeyState(Key.P) == ButtonState.JustPressed
end

function Pause:Update()
    if self.resume then
        Game:Continue()
        Game.Loggy:Write("Resumed\n")
        Keeper.resumed = true -- so that Core.Update does not see the same press and pause again
        Keeper.Sounds.Play("pause")
        self.Remove()
    end
end

function Pause:Draw(target)
    local white = Graphics.MakeColor(255, 255, 255)
    target:DrawPrimitive(Rectangle.Create(220, 410, 200, 28), PrimitiveMode.Filled, Graphics.MakeColor(160, 0, 0))
    Game.Font:Draw(target, FontDrawType.Centered, 320, 420, white, "PAUSED - P TO GO ON")
end
