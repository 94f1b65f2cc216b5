-- Boxes cannot be forged: a box given another class's metatable through the debug library, or a
-- foreign userdata given a class metatable, is still taken for what it is, never read as another class.
return {
    { name = "point dressed as a rectangle",
      code = "local p = Point.Create(1, 2) debug.setmetatable(p, getmetatable(Rectangle.Create())) return tostring(p)",
      error = "bad argument #1 to '?' (Rectangle expected, got userdata)" },
    { name = "empty userdata dressed as the game",
      code = "local u = newproxy() debug.setmetatable(u, getmetatable(Game)) return u.Version",
      error = "bad argument #1 to '?' (Game expected, got userdata)" },
    { name = "empty userdata passed as a point",
      code = "local u = newproxy() debug.setmetatable(u, getmetatable(Point.Create())) return tostring(Point.Create(1, 1) + u)",
      error = "bad argument #2 to '?' (Point expected, got userdata)" },
    { name = "loggy dressed as a bitmap",
      code = "local l = Game.Loggy debug.setmetatable(l, getmetatable(Bitmap.Create(2, 2))) return l.Width",
      error = "bad argument #1 to '?' (Bitmap expected, got userdata)" },
    { name = "rectangle dressed as a bitmap target",
      code = "local r = Rectangle.Create() debug.setmetatable(r, getmetatable(Bitmap.Create(2, 2))) Bitmap.Create(2, 2):BlitTo(r)",
      error = "bad argument #1 to 'BlitTo' (Bitmap expected, got userdata)" },
    { name = "rectangle dressed as a point is still taken as a rectangle",
      code = "local r = Rectangle.Create() debug.setmetatable(r, getmetatable(Point.Create())) Bitmap.Create(2, 2):DrawPrimitive(r, 5)",
      error = "bad argument #3 to 'DrawPrimitive' (number expected, got no value)" },
    -- A dressed box is still freed by its own class when collected (the sanitizer build sees a
    -- leak), whatever collector the metatable it wears has, and collecting it raises nothing.
    { name = "collected in the clothes of classes with their own collectors",
      code = "for _, c in ipairs { Control.Create(), Dialog.Create(DialogType.Button), (function() local s = State.Create() s.t = {} return s.t end)() } do "
          .. "local meta = getmetatable(c) for _, b in ipairs { Point.Create(), Rectangle.Create(), Control.Create(), Dialog.Create(DialogType.Box) } do "
          .. "debug.setmetatable(b, meta) end end collectgarbage() collectgarbage() return 1",
      expect = 1 },
    { name = "collected in the clothes of classes that own nothing",
      code = "for _, c in ipairs { Game.Loggy, Game.Input, Game } do local meta = getmetatable(c) "
          .. "debug.setmetatable(Point.Create(), meta) debug.setmetatable(Bitmap.Create(2, 2), meta) debug.setmetatable(newproxy(), meta) end "
          .. "collectgarbage() collectgarbage() return tostring(Game):sub(1, 5)",
      expect = "Tovik" },
    { name = "a copy of its own metatable", code = "local p = Point.Create(1, 2) local copy = {} for k, v in pairs(getmetatable(p)) do copy[k] = v end "
          .. "debug.setmetatable(p, copy) local text = tostring(p) p = nil collectgarbage() return text", expect = "(1, 2)" },
}
