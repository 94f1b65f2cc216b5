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
}
