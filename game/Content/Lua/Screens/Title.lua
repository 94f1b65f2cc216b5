-- The title screen: a banner in the top right corner until Enter is pressed.
-- luacheck: globals Title Demo
Title = {}

function Title:Initialize()
    Game.Loggy:Write("Title screen up\n")
end

function Title:HandleInput(input)
    if input:KeyState(Key.Enter) == ButtonState.JustPressed then
        Demo.sounds.chime:Play(200, 128, 1000)
        Game.Loggy:Write("Title screen closed\n")
        self.Remove()
    end
end

function Title:Draw(target)
    local white = Graphics.MakeColor(255, 255, 255)
    target:DrawPrimitive(Rectangle.Create(400, 16, 220, 36), PrimitiveMode.Filled, Graphics.MakeColor(96, 0, 96))
    target:DrawPrimitive(Rectangle.Create(400, 16, 220, 36), PrimitiveMode.Lined, white)
    Game.Font:Draw(target, FontDrawType.Centered, 510, 22, white, "TOVIK DEMO")
    Game.Font:Draw(target, FontDrawType.Centered, 510, 38, white, "Enter: start  P: pause")
end
