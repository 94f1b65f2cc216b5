/*
 * Keeps a numbered list of tiles and reads and writes it as a file: a header of three integers,
 * then one fixed-size record per tile. Each tile is a heap object of its own, so growing or
 * erasing from the vector moves only pointers, and a tile's address holds until that tile is
 * destroyed. AdvanceCell works apart from the sheet: its caller looks up the shown tile and passes
 * it in.
 */
#include "world/TileSheet.h"

#include <algorithm>

#include "core/DataFile.h"
#include "core/Exception.h"
#include "graphics/Graphics.h"

namespace {

// Bytes of one tile record: border, inner, next and the two halves of speed.
constexpr std::uint64_t recordSize = 20;

[[noreturn]] void FailIndex() {
    throw Exception("Invalid index for a tile.", "Logic error?");
}

} // namespace

// The inner components copy the border ones, which relies on the header declaring the border
// members first, since members are initialised in declaration order.
TileSheetTile::TileSheetTile()
    : borderRed(graphics::Red(0)), borderGreen(graphics::Green(0)), borderBlue(graphics::Blue(0)),
      borderAlpha(255), innerRed(borderRed), innerGreen(borderGreen), innerBlue(borderBlue), innerAlpha(255) {
}

std::int32_t TileSheetTile::Border() const {
    return graphics::MakeColor(borderRed, borderGreen, borderBlue, borderAlpha);
}

std::int32_t TileSheetTile::Inner() const {
    return graphics::MakeColor(innerRed, innerGreen, innerBlue, innerAlpha);
}

void TileSheetTile::SetBorder(std::int32_t colour) {
    borderRed = graphics::Red(colour);
    borderGreen = graphics::Green(colour);
    borderBlue = graphics::Blue(colour);
    borderAlpha = graphics::Alpha(colour);
}

void TileSheetTile::SetInner(std::int32_t colour) {
    innerRed = graphics::Red(colour);
    innerGreen = graphics::Green(colour);
    innerBlue = graphics::Blue(colour);
    innerAlpha = graphics::Alpha(colour);
}

std::unique_ptr<TileSheet> TileSheet::Load(const std::string& path) {
    DataFile file(path, DataFile::Read);
    if (file.ReadInt() != signature) throw Exception(path + " is not a valid tile sheet.", "Wrong file?");
    const std::int32_t fileVersion = file.ReadInt();
    if (fileVersion < version) throw Exception(path + " is an older tile sheet version.", "Wrong file?");
    if (fileVersion > version) throw Exception(path + " is a newer tile sheet version.", "Wrong file?");
    const std::int32_t declared = file.ReadInt();
    // The declared count is only believed as far as the file has bytes for: a record that
    // begins inside the file is read (its missing fields as the stream gives them), none after.
    const std::uint64_t present = (file.BytesLeft() + recordSize - 1) / recordSize;
    // With 50 bytes left, present is (50 + 19) / 20 = 3, the last record having only 10 bytes. A
    // negative declared count is raised to 0 before it becomes unsigned, where it would turn huge.
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(declared, 0), present));

    auto sheet = std::make_unique<TileSheet>();
    sheet->tiles.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto tile = std::make_unique<TileSheetTile>();
        // The fields must be read in the order Save writes them.
        tile->SetBorder(file.ReadInt());
        tile->SetInner(file.ReadInt());
        tile->next = file.ReadInt();
        tile->speed = file.ReadDouble();
        sheet->tiles.push_back(std::move(tile));
    }
    file.Close();
    return sheet;
}

void TileSheet::Save(const std::string& path) const {
    DataFile file(path, DataFile::Write);
    file.WriteInt(signature);
    file.WriteInt(version);
    file.WriteInt(Total());
    for (const auto& tile : tiles) {
        file.WriteInt(tile->Border());
        file.WriteInt(tile->Inner());
        file.WriteInt(tile->next);
        file.WriteDouble(tile->speed);
    }
    file.Close();
}

TileSheetTile& TileSheet::At(std::int64_t number) {
    // The check is made on the 64-bit number, before the cast, so a huge number cannot wrap onto
    // an existing tile.
    if (number < 0 || number >= Total()) FailIndex();
    return *tiles[static_cast<std::size_t>(number)];
}

const TileSheetTile& TileSheet::At(std::int64_t number) const {
    // The cast is harmless because the other At changes nothing.
    return const_cast<TileSheet*>(this)->At(number);
}

void TileSheet::Add(const TileSheetTile& tile) {
    tiles.push_back(std::make_unique<TileSheetTile>(tile));
}

void TileSheet::Remove(std::int64_t number) {
    // Called only for its check, which must come before erase gets an iterator outside the vector.
    // The `next` numbers of the remaining tiles are not adjusted.
    At(number);
    tiles.erase(tiles.begin() + number);
}

std::unique_ptr<TileSheetTile> TileSheet::Replace(std::int64_t number, const TileSheetTile& tile) {
    At(number);
    auto copy = std::make_unique<TileSheetTile>(tile); // before the slot moves: `tile` may be in it
    std::unique_ptr<TileSheetTile>& slot = tiles[static_cast<std::size_t>(number)];
    // Moved out first, as assigning to a full slot would destroy the tile the caller is to
    // receive.
    std::unique_ptr<TileSheetTile> old = std::move(slot);
    slot = std::move(copy);
    return old;
}

bool AdvanceCell(AnimatedCell& cell, const TileSheetTile& shown, double elapsed) {
    cell.timer += elapsed;
    // The negated test makes a NaN speed count as never reached, so the cell keeps its tile;
    // `speed > timer` would switch it. With speed 100, timer 90 and elapsed 30, the timer reaches
    // 120, the cell switches and the timer restarts at 0, not 20.
    if (!(shown.speed <= cell.timer)) return false;
    cell.timer = 0.0;
    // Stored without a range check, as no sheet is at hand here.
    cell.tile = shown.next;
    return true;
}
