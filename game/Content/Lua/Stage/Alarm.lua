-- A shader added for a second after a beetle bites: the garden turns red. It runs after the
-- evening light, so it sees the colours that shader left.
-- luacheck: globals Shade
function Shade(cell)
    local inner = cell.Inner
    cell.Inner = Graphics.MakeColor(math.min(255, Graphics.GetRed(inner) + 120),
                                    math.floor(Graphics.GetGreen(inner) / 2),
                                    math.floor(Graphics.GetBlue(inner) / 2))
end
