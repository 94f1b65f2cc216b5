-- The pause popup: the game stops until P is pressed again; the screens below still show.
-- luacheck: globals Pause Demo
Pause = { IsPopup = true }

function Pause:Initialize()
    Game:Pause()
    Game.Loggy:Write("Paused\n")
    Demo.sounds.pause:Play(200, 128, 1000)
end

function Pause:HandleInput(input)
    if input:KeyState(Key.P) == ButtonState.JustPressed then
        Game:Continue()
        Game.Loggy:Write("Resumed\n")
        Demo.resumed = true -- so the same key press does not pause again
        Demo.sounds.pause:Play(200, 128, 1500)
        self.Remove()
    end
end

function Pause:Draw(target)
    local white = Graphics.MakeColor(255, 255, 255)
    target:DrawPrimitive(Rectangle.Create(250, 280, 140, 28), PrimitiveMode.Filled, Graphics.MakeColor(160, 0, 0))
    Game.Font:Draw(target, FontDrawType.Centered, 320, 290, white, "PAUSED")
end
