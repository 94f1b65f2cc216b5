-- Control and Controls. The headless engine starts with an empty set of controls.
local failedSave = [[
local path = Game.AbsolutePath .. 'No/Such/Folder/Controls.xml'
local ok, message = pcall(Game.Controls.SaveToFile, Game.Controls, path)
return message == path .. " couldn't be written.\nOut of disk space? Invalid permissions?"
]]
return {
    { name = "create with nothing", code = "local c = Control.Create() return c.Type .. ' ' .. c.Button", expect = "0 0" },
    { name = "create with a type", code = "local c = Control.Create(1) return c.Type .. ' ' .. c.Button", expect = "1 0" },
    { name = "create with both", code = "local c = Control.Create(1, -3) return c.Type .. ' ' .. c.Button", expect = "1 -3" },
    { name = "create needs numbers", code = "Control.Create('x')", error = "bad argument #1 to 'Create' (number expected, got string)" },
    { name = "fields are writable", code = "local c = Control.Create() c.Type = 1 c.Button = -2 return c.Type .. ' ' .. c.Button", expect = "1 -2" },
    { name = "unknown key read", code = "return Control.Create().Foo", error = "Foo is an invalid key" },
    { name = "unknown key write", code = "Control.Create().Foo = 1", error = "Foo is an invalid index" },
    { name = "field needs a number", code = "Control.Create().Type = 'x'", error = "bad argument #3 to '?' (number expected, got string)" },
    { name = "keyboard state", code = "return Control.Create(ControlType.Keyboard, Key.A):State(Game.Input)", expect = 2 },
    { name = "bad key code", code = "return Control.Create(0, 200):State(Game.Input)", error = "Key attempted to be accessed was out of bounds.\nLogic error?" },
    { name = "joystick button without joystick", code = "return Control.Create(1, 0):State(Game.Input)", error = "Out of bounds joystick index or button index.\nLogic error?" },
    { name = "joystick direction without joystick", code = "local c = Control.Create(1, -1) return select('#', c:State(Game.Input)) == 1 and c:State(Game.Input) == nil", expect = true },
    { name = "unknown type", code = "return Control.Create(2, 1):State(Game.Input)", error = "invalid `Type'" },
    { name = "state needs the input", code = "return Control.Create():State(Game)", error = "bad argument #1 to 'State' (Input expected, got userdata)" },
    { name = "missing control", code = "return Game.Controls.Jump", error = "Jump is an invalid index" },
    { name = "number key", code = "return Game.Controls[1]", error = "1 is an invalid index" },
    { name = "write and read", code = "Game.Controls.Jump = Control.Create(0, Key.Space) return Game.Controls.Jump.Button", expect = 75 },
    { name = "writing stores a copy", code = "local c = Control.Create(0, 1) Game.Controls.J = c c.Button = 5 return Game.Controls.J.Button", expect = 1 },
    { name = "reading gives an alias", code = "Game.Controls.J = Control.Create(0, 1) local a = Game.Controls.J a.Button = 9 return Game.Controls.J.Button", expect = 9 },
    { name = "a replaced control stays usable", code = "Game.Controls.J = Control.Create(0, 1) local old = Game.Controls.J Game.Controls.J = Control.Create(1, 2) collectgarbage() old.Button = 7 return old.Button .. ' ' .. Game.Controls.J.Button .. ' ' .. old:State(Game.Input)", expect = "7 2 2" },
    { name = "a borrowed control is never freed by collection", code = "Game.Controls.J = Control.Create(0, 4) local a = Game.Controls.J a = nil collectgarbage() return Game.Controls.J.Button", expect = 4 },
    { name = "write needs a control", code = "Game.Controls.J = 5", error = "bad argument #3 to '?' (Control expected, got number)" },
    { name = "the method wins over a control of its name", code = "Game.Controls.SaveToFile = Control.Create() return type(Game.Controls.SaveToFile)", expect = "function" },
    { name = "save needs a path", code = "Game.Controls:SaveToFile()", error = "bad argument #1 to 'SaveToFile' (string expected, got no value)" },
    { name = "a failed save is reported", code = failedSave, expect = true },
    { name = "no constructor for the set", code = "return Controls", expect = nil },
}
