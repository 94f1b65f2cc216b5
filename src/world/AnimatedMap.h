// The animated copy of a stage's map: the tile number every cell shows and how long it has shown
// it, advanced by the tile animation of the stage's tile sheet.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "world/TileSheet.h"

class Map;

// The tile `number` of `sheet`; Exception("Tile %d is not in the tile sheet.", "Logic error?")
// for a number that is negative or not below the sheet's Total.
const TileSheetTile& SheetTile(const TileSheet& sheet, std::int32_t number);

class AnimatedMap {
  public:
    // The most cells a stage animates: 8192 x 8192, a gigabyte of copy, and already far more than
    // one frame can advance.
    static constexpr std::size_t maxCells = std::size_t{1} << 26;

    // Copies the tile number of every cell of `map`, timers at 0. The sheet is kept (shared with
    // the stage) for as long as this copy lives, whatever later replaces it in the stage. A map
    // of more than maxCells cells, or a copy the memory cannot hold, throws
    // Exception("Couldn't allocate map.", "Out of memory?").
    AnimatedMap(const Map& map, std::shared_ptr<TileSheet> sheet);
    AnimatedMap(const AnimatedMap&) = delete;
    AnimatedMap& operator=(const AnimatedMap&) = delete;

    // Every cell in element order: its timer grows by `elapsed`, and once it reaches the speed of
    // the tile it shows, it switches to that tile's next. A cell whose tile number is not in the
    // sheet throws SheetTile's error; the cells before it have advanced.
    void Advance(double elapsed);

    std::int32_t Width() const { return width; }
    std::int32_t Height() const { return height; }
    // The cell at column x, row y; the caller keeps 0 <= x < Width and 0 <= y < Height.
    const AnimatedCell& At(std::int32_t x, std::int32_t y) const {
        return cells[static_cast<std::size_t>(x) +
                     static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
    }
    const TileSheet& Sheet() const { return *sheet; }
    const std::shared_ptr<TileSheet>& SharedSheet() const { return sheet; }

  private:
    std::int32_t width;
    std::int32_t height;
    std::vector<AnimatedCell> cells;
    std::shared_ptr<TileSheet> sheet;
};
