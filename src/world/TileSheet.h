// Tile sheets: the numbered tiles a map's cells refer to, each two colours and one animation
// step, and the tile sheet file. Nothing here knows Lua; the script side is TileSheetScript.cpp.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Lifeline.h"

// One tile: a border and an inner colour held as components, and the tile that follows it in
// animation after `speed` units of elapsed time.
struct TileSheetTile {
    // Both colours are colour value 0 as the current depth reads it, opaque; next 0, speed 0.
    TileSheetTile();

    // The colour as one integer in the 32-bit layout, whatever the depth.
    std::int32_t Border() const;
    std::int32_t Inner() const;
    // Splits a colour value of the current depth into the components.
    void SetBorder(std::int32_t colour);
    void SetInner(std::int32_t colour);

    std::int32_t borderRed, borderGreen, borderBlue, borderAlpha;
    std::int32_t innerRed, innerGreen, innerBlue, innerAlpha;
    std::int32_t next = 0;
    double speed = 0.0;

    // Guards script boxes of this tile: it ends when the tile is destroyed (removed from its
    // sheet, or with the sheet).
    Lifeline lifeline;
};

class TileSheet {
  public:
    static constexpr std::int32_t signature = 0x132D1770;
    static constexpr std::int32_t version = 1;

    TileSheet() = default;
    TileSheet(const TileSheet&) = delete;
    TileSheet& operator=(const TileSheet&) = delete;

    // Reads a tile sheet file. Throws (path + " is not a valid tile sheet.", " is an older tile
    // sheet version." or " is a newer tile sheet version.", "Wrong file?") and the stream's open
    // error. A file cut short reads -1 for missing integers and NaN for a missing speed, but
    // only records that begin inside the file are made, whatever count the header declares.
    static std::unique_ptr<TileSheet> Load(const std::string& path);
    // Replaces the file at `path` only when all of it could be written.
    void Save(const std::string& path) const;

    std::int32_t Total() const { return static_cast<std::int32_t>(tiles.size()); }
    // Tile `number`; Exception("Invalid index for a tile.", "Logic error?") unless
    // 0 <= number < Total.
    TileSheetTile& At(std::int64_t number);
    const TileSheetTile& At(std::int64_t number) const;

    // Appends a copy of `tile`.
    void Add(const TileSheetTile& tile);
    // Destroys tile `number`; later tiles move down one number. Throws as At does.
    void Remove(std::int64_t number);
    // Puts a copy of `tile` in place of tile `number` and hands the replaced tile, detached from
    // the sheet, to the caller (which keeps it for as long as handles onto it need it). Throws as
    // At does.
    std::unique_ptr<TileSheetTile> Replace(std::int64_t number, const TileSheetTile& tile);

    // Guards script boxes of the sheet.
    Lifeline lifeline;

  private:
    std::vector<std::unique_ptr<TileSheetTile>> tiles;
};

// One map cell under animation: the tile it shows and how long it has shown it.
struct AnimatedCell {
    std::int32_t tile = 0;
    double timer = 0.0;
};

// Advances a cell by `elapsed`. `shown` is the tile the cell shows (tile number `cell.tile`).
// The timer grows by `elapsed`; once it reaches the tile's speed the cell switches to the tile's
// `next` and the timer restarts at 0, time beyond the speed discarded: at most one switch per
// step. Returns whether the cell switched.
bool AdvanceCell(AnimatedCell& cell, const TileSheetTile& shown, double elapsed);
