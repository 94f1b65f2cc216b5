// Maps: grids of cells, each the number of a tile in a tile sheet and five terrain flags the
// engine keeps for scripts, and the map file. Nothing here knows Lua; the script side is
// MapScript.cpp.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Lifeline.h"

// One cell. Flag bits beyond the five named ones are kept and saved as they are.
struct MapTile {
    enum Flag : std::uint32_t { Impassable = 1, Water = 2, Wall = 4, Floor = 8, Special = 16 };

    std::int32_t index;
    std::uint32_t flags;
};

class Map {
  public:
    static constexpr std::int32_t signature = 0x132231D0;
    static constexpr std::int32_t version = 1;
    // Cells are numbered with 32-bit integers: no map has more.
    static constexpr std::uint64_t maxCells = 0x7fffffff;

    // A map of width x height cells, all zero; negative sizes count as 0. Throws
    // ("Couldn't allocate map.", "Out of memory?") when the cells cannot be had.
    Map(std::int32_t width, std::int32_t height);
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    // Reads a map file. Throws ("Not a map file.", "Older map version.", "Newer map version.",
    // "Width cannot be zero.", "Height cannot be zero." or "Invalid map size.", "Wrong file?")
    // and the stream's open error. A size is only believed as far as the file has bytes for:
    // every cell must at least begin inside the file (a file cut inside its last cell reads -1
    // for what is missing).
    static std::unique_ptr<Map> Load(const std::string& path);
    // Replaces the file at `path` only when all of it could be written.
    void Save(const std::string& path) const;

    std::int32_t Width() const { return width; }
    std::int32_t Height() const { return height; }
    std::size_t CellCount() const { return count; }

    // The cell at column x, row y; Exception("Index is out o' bounds.", "Logic error?") unless
    // 0 <= x < width and 0 <= y < height.
    MapTile& At(std::int32_t x, std::int32_t y);
    const MapTile& At(std::int32_t x, std::int32_t y) const;
    // All cells, row after row (x varies fastest).
    MapTile* Cells() { return cells.get(); }
    const MapTile* Cells() const { return cells.get(); }

    // Guards script boxes of the map and of every cell in it.
    Lifeline lifeline;

  private:
    struct Free {
        void operator()(MapTile* p) const { std::free(p); }
    };
    Map() = default;
    // Zeroed cells for the current size; false when there is no memory for them.
    bool Allocate();

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t count = 0;
    // Zeroed by the system page by page as they are first touched: a large map costs memory
    // only where a script or a file puts something.
    std::unique_ptr<MapTile[], Free> cells;
};
