-- A shader that outlines every cell in its own fill colour.
function Shade(cell)
    cell.Border = cell.Inner
end
