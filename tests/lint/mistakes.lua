-- A game script with the mistakes the luacheck standard must report (see tests/tools/check_lint.sh).
local sprite = Bitmap.Craete(16, 16)
Core = {}
function Core.Draw(core, target)
    sprite:Draw(target, 0, 0)
    Game.Version = "2"
    if Game.Input:KeyState(Key.Escpe) == ButtonState.Pressed then Game:Quit() end
    SomeUnknownGlobal.Run()
end
