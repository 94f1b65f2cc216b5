/*
 * Copies a map's tile numbers into cells of its own, then steps each cell by the sheet entry for
 * the tile it currently shows.
 */
#include "world/AnimatedMap.h"

#include <new>
#include <string>

#include "core/Exception.h"
#include "world/Map.h"

const TileSheetTile& SheetTile(const TileSheet& sheet, std::int32_t number) {
    // With a Total of 4, numbers 0 to 3 pass, while -1 and 4 throw.
    if (number < 0 || number >= sheet.Total())
        throw Exception("Tile " + std::to_string(number) + " is not in the tile sheet.", "Logic error?");
    return sheet.At(number);
}

AnimatedMap::AnimatedMap(const Map& map, std::shared_ptr<TileSheet> sheet)
    : width(map.Width()), height(map.Height()), sheet(std::move(sheet)) {
    const MapTile* source = map.Cells();
    const auto failAllocation = [] { throw Exception("Couldn't allocate map.", "Out of memory?"); };
    // Tested before the resize, so an oversized map requests no memory; exactly maxCells still
    // passes.
    if (map.CellCount() > maxCells) failAllocation();
    try {
        cells.resize(map.CellCount());
    } catch (const std::bad_alloc&) {
        failAllocation();
    }
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i].tile = source[i].index;
}

void AnimatedMap::Advance(double elapsed) {
    // The bounds check runs before the cell is touched, so a bad number leaves that cell
    // unchanged.
    for (AnimatedCell& cell : cells)
        AdvanceCell(cell, SheetTile(*sheet, cell.tile), elapsed);
}
