// The visible window of a stage: one coloured cell per camera cell, filled from the animated map,
// recoloured by shaders and drawn as outlined rectangles.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Lifeline.h"

class AnimatedMap;
class Bitmap;
class TileArt;

// One view cell: a border and an inner colour held as components, converted like a tile's.
struct SMapTile {
    std::int32_t borderRed, borderGreen, borderBlue, borderAlpha;
    std::int32_t innerRed, innerGreen, innerBlue, innerAlpha;

    // The colour as one integer in the 32-bit layout, whatever the depth.
    std::int32_t Border() const;
    std::int32_t Inner() const;
    // Splits a colour value of the current depth into the components.
    void SetBorder(std::int32_t colour);
    void SetInner(std::int32_t colour);

    // Both colours colour value 0 as the current depth reads it, opaque.
    static SMapTile Black();
};

class StageView {
  public:
    // The most cells a view may have: 2048 x 2048.
    static constexpr std::int64_t maxCells = std::int64_t{1} << 22;

    // A view of columns x rows black cells (negative sizes count as 0). Throws
    // ("The camera is too large for a stage view.", "Out of memory?") beyond maxCells.
    StageView(std::int32_t columns, std::int32_t rows);
    StageView(const StageView&) = delete;
    StageView& operator=(const StageView&) = delete;

    std::int32_t Columns() const { return columns; }
    std::int32_t Rows() const { return rows; }
    // The cell at column x, row y; the caller keeps both inside the view.
    SMapTile& At(std::int32_t x, std::int32_t y) {
        return cells[static_cast<std::size_t>(x) +
                     static_cast<std::size_t>(y) * static_cast<std::size_t>(columns)];
    }

    // Every cell takes the colours of the tile the animated map shows at (cameraX + x, cameraY + y),
    // or black where that is outside the map. A tile number not in the map's sheet throws
    // ("Tile %d is not in the tile sheet.", "Logic error?").
    void Fill(const AnimatedMap& map, std::int32_t cameraX, std::int32_t cameraY);

    // Every cell as a tileWidth x tileHeight rectangle filled with its inner colour and outlined
    // in its border colour, cell (0, 0) at (x, y); clipped to the target's clipping rectangle.
    // With tile art, each cell then draws its tile's region of the art over its colours, and a
    // cell whose two colours are both fully transparent fills nothing.
    void Draw(Bitmap& target, std::int32_t x, std::int32_t y, std::int32_t tileWidth, std::int32_t tileHeight,
              const TileArt* art = nullptr) const;

    // Guards script boxes of the cells.
    Lifeline lifeline;

  private:
    std::int32_t columns;
    std::int32_t rows;
    std::vector<SMapTile> cells;
    std::vector<std::int32_t> tiles; // the tile number each cell shows, -1 off the map
};
