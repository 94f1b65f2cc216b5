-- A shader: evening light outlines every cell in a darker shade of its own fill. The stage calls
-- Shade(cell) for every cell in view, every frame, before drawing; cell is an SMapTile.
-- luacheck: globals Shade
function Shade(cell)
    local inner = cell.Inner
    cell.Border = Graphics.MakeColor(math.floor(Graphics.GetRed(inner) * 3 / 4),
                                     math.floor(Graphics.GetGreen(inner) * 3 / 4),
                                     math.floor(Graphics.GetBlue(inner) * 3 / 4))
end
