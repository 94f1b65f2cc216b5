-- Colours and blenders at 32-bit depth; the blender switches come from Game.Options.
local function options(t) return "Game = { Options = " .. t .. " } " end
return {
    { name = "red", code = "local c = Graphics.MakeColor(255, 0, 0) return Graphics.GetRed(c) * 1000000 + Graphics.GetGreen(c) * 1000 + Graphics.GetBlue(c)", expect = 255000000 },
    { name = "components", code = "local c = Graphics.MakeColor(10, 20, 30) return Graphics.GetRed(c) * 1000000 + Graphics.GetGreen(c) * 1000 + Graphics.GetBlue(c)", expect = 10020030 },
    { name = "alpha of a packed colour", code = "return Graphics.GetAlpha(Graphics.MakeColor(1, 2, 3, 4))", expect = 4 },
    { name = "components of a packed colour", code = "local c = Graphics.MakeColor(1, 2, 3, 4) return Graphics.GetRed(c) * 100 + Graphics.GetGreen(c) * 10 + Graphics.GetBlue(c)", expect = 123 },
    { name = "two components", code = "Graphics.MakeColor(1, 2)", error = "invalid arguments" },
    { name = "five components", code = "Graphics.MakeColor(1, 2, 3, 4, 5)", error = "invalid arguments" },
    { name = "components must be numbers", code = "Graphics.MakeColor(1, 'x', 3)", error = "bad argument #2 to 'MakeColor' (number expected, got string)" },
    { name = "getter needs a number", code = "Graphics.GetRed()", error = "bad argument #1 to 'GetRed' (number expected, got no value)" },
    { name = "no metatable", code = "return getmetatable(Graphics) == nil", expect = true },
    { name = "additive without arguments names argument 4", code = options("{ EnableAdditiveBlending = true }") .. "Graphics.SetAdditiveBlender()", error = "bad argument #4 to 'SetAdditiveBlender' (number expected, got no value)" },
    { name = "additive with three arguments", code = options("{ EnableAdditiveBlending = true }") .. "Graphics.SetAdditiveBlender(1, 2, 3)", error = "bad argument #4 to 'SetAdditiveBlender' (number expected, got no value)" },
    { name = "additive switched off reads no arguments", code = options("{}") .. "Graphics.SetAdditiveBlender() return 'off'", expect = "off" },
    { name = "translucent switched off reads no arguments", code = options("{ EnableTranslucentBlending = false }") .. "Graphics.SetTranslucentBlender('x') return 'off'", expect = "off" },
    { name = "translucent needs its alpha", code = options("{ EnableTranslucentBlending = 1 }") .. "Graphics.SetTranslucentBlender()", error = "bad argument #1 to 'SetTranslucentBlender' (number expected, got no value)" },
    { name = "switch read through __index", code = "Game = setmetatable({}, { __index = function(_, k) if k == 'Options' then return setmetatable({}, { __index = function(_, key) return key == 'EnableTranslucentBlending' end }) end end }) Graphics.SetTranslucentBlender()", error = "bad argument #1 to 'SetTranslucentBlender' (number expected, got no value)" },
    { name = "options tree without the switch", code = "Graphics.SetAdditiveBlender(5)", error = "Invalid index, `EnableAdditiveBlending'.\nLogic error?" },
    { name = "options tree switch on", code = "Game.Options.EnableAdditiveBlending = true Graphics.SetAdditiveBlender(1, 2)", error = "bad argument #4 to 'SetAdditiveBlender' (number expected, got no value)" },
    { name = "lookup error is the blender call's", code = "Game = nil Graphics.SetTranslucentBlender(5)", error = "attempt to index a nil value" },
    { name = "alpha and solid take nothing", code = "Graphics.SetAlphaBlender() Graphics.SetSolidMode() return 'done'", expect = "done" },
}
