/*
 * Turns a window of the animated map into coloured rectangles on a bitmap. Two arrays of equal
 * length, both indexed x + y * columns, hold the colours and the tile number of each cell. Fill
 * resets and rewrites both, shaders may then change the colours, and Draw paints each cell's
 * colours and then the art chosen by its tile number, so recolouring a cell does not change its
 * tile number.
 */
#include "world/StageView.h"

#include <allegro.h>

#include <algorithm>

#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/Graphics.h"
#include "world/AnimatedMap.h"
#include "world/TileArt.h"

namespace {

// Pixel coordinates are kept well inside int, so the library's own arithmetic on them (the far
// corner, clipping) cannot overflow; anything beyond is off every surface anyway.
constexpr std::int64_t pixelLimit = std::int64_t{1} << 29;

// Clamps before narrowing: 600000000 becomes 536870912, and two clamped values differ by at most
// 1073741824, which still fits an int.
int Pixel(std::int64_t value) {
    return static_cast<int>(std::clamp(value, -pixelLimit, pixelLimit));
}

} // namespace

std::int32_t SMapTile::Border() const {
    return graphics::MakeColor(borderRed, borderGreen, borderBlue, borderAlpha);
}

std::int32_t SMapTile::Inner() const {
    return graphics::MakeColor(innerRed, innerGreen, innerBlue, innerAlpha);
}

void SMapTile::SetBorder(std::int32_t colour) {
    borderRed = graphics::Red(colour);
    borderGreen = graphics::Green(colour);
    borderBlue = graphics::Blue(colour);
    borderAlpha = graphics::Alpha(colour);
}

void SMapTile::SetInner(std::int32_t colour) {
    innerRed = graphics::Red(colour);
    innerGreen = graphics::Green(colour);
    innerBlue = graphics::Blue(colour);
    innerAlpha = graphics::Alpha(colour);
}

// Alpha is written as 255, so with tile art Draw still fills the cells off the map.
SMapTile SMapTile::Black() {
    const std::int32_t r = graphics::Red(0), g = graphics::Green(0), b = graphics::Blue(0);
    return SMapTile{r, g, b, 255, r, g, b, 255};
}

StageView::StageView(std::int32_t columns, std::int32_t rows)
    : columns(std::max(columns, 0)), rows(std::max(rows, 0)) {
    // The members are used because the parameters of the same name may be negative. The product is
    // taken in 64 bits: 65536 x 65536 would not fit in 32. Exactly maxCells is accepted.
    if (std::int64_t{this->columns} * this->rows > maxCells)
        throw Exception("The camera is too large for a stage view.", "Out of memory?");
    cells.assign(static_cast<std::size_t>(this->columns) * static_cast<std::size_t>(this->rows),
                 SMapTile::Black());
    tiles.assign(cells.size(), -1);
}

void StageView::Fill(const AnimatedMap& map, std::int32_t cameraX, std::int32_t cameraY) {
    const SMapTile black = SMapTile::Black();
    std::fill(cells.begin(), cells.end(), black);
    std::fill(tiles.begin(), tiles.end(), -1);
    const TileSheet& sheet = map.Sheet();
    // Only the columns and rows that fall on the map; the rest stay black.
    const std::int64_t firstX = std::max<std::int64_t>(0, -std::int64_t{cameraX});
    // Widened because subtracting the camera position can leave 32 bits. With 8 columns, a map 10
    // wide and cameraX 5, cells 0 to 4 show map columns 5 to 9; with cameraX -3, cells 3 to 7 show
    // columns 0 to 4. A window wholly off the map gives an empty range.
    const std::int64_t lastX = std::min<std::int64_t>(columns, std::int64_t{map.Width()} - cameraX);
    const std::int64_t firstY = std::max<std::int64_t>(0, -std::int64_t{cameraY});
    const std::int64_t lastY = std::min<std::int64_t>(rows, std::int64_t{map.Height()} - cameraY);
    for (std::int64_t x = firstX; x < lastX; ++x) {
        for (std::int64_t y = firstY; y < lastY; ++y) {
            const std::int32_t number =
                map.At(static_cast<std::int32_t>(cameraX + x), static_cast<std::int32_t>(cameraY + y)).tile;
            const TileSheetTile& tile = SheetTile(sheet, number);
            tiles[static_cast<std::size_t>(x + y * columns)] = number;
            cells[static_cast<std::size_t>(x + y * columns)] =
                SMapTile{tile.borderRed, tile.borderGreen, tile.borderBlue, tile.borderAlpha,
                         tile.innerRed,  tile.innerGreen,  tile.innerBlue,  tile.innerAlpha};
        }
    }
}

void StageView::Draw(Bitmap& target, std::int32_t x, std::int32_t y, std::int32_t tileWidth,
                     std::int32_t tileHeight, const TileArt* art) const {
    BITMAP* surface = target.Surface();
    for (std::int64_t column = 0; column < columns; ++column) {
        for (std::int64_t row = 0; row < rows; ++row) {
            const SMapTile& cell = cells[static_cast<std::size_t>(column + row * columns)];
            const std::int64_t left = x + column * tileWidth;
            const std::int64_t top = y + row * tileHeight;
            const int x1 = Pixel(left), y1 = Pixel(top);
            // The far corner is inclusive: with x 0 and tileWidth 16, column 2 covers pixels 32 to
            // 47 and column 3 starts at 48.
            const int x2 = Pixel(left + tileWidth - 1), y2 = Pixel(top + tileHeight - 1);
            if (!art || cell.innerAlpha != 0 || cell.borderAlpha != 0) {
                rectfill(surface, x1, y1, x2, y2, cell.Inner());
                rect(surface, x1, y1, x2, y2, cell.Border());
            }
            if (art)
                art->Draw(surface, tiles[static_cast<std::size_t>(column + row * columns)], left, top,
                          tileWidth, tileHeight);
        }
    }
}
