/*
 * Holds a grid of cells in one zeroed block and moves it to and from disk. The constructor and
 * Load both set the size first and then call Allocate, which checks it and sets the cell count.
 * Save writes the layout Load expects: signature, version, width and height as 32-bit integers,
 * then index and flags for each cell, row after row. The block is never reallocated afterwards, so
 * pointers to cells hold for as long as the map does.
 */
#include "world/Map.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/DataFile.h"
#include "core/Exception.h"

namespace {

// Bytes of one cell in a file: index and flags.
constexpr std::uint64_t cellSize = 8;

[[noreturn]] void FailFile(const char* message) {
    throw Exception(message, "Wrong file?");
}

} // namespace

Map::Map(std::int32_t width, std::int32_t height) : width(std::max(width, 0)), height(std::max(height, 0)) {
    if (!Allocate()) throw Exception("Couldn't allocate map.", "Out of memory?");
}

bool Map::Allocate() {
    // Multiplied in 64 bits: 65536 x 65536 gives 4294967296 and is refused, where 32 bits would
    // wrap to 0 and pass.
    const std::uint64_t wanted = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (width < 0 || height < 0 || wanted > maxCells) return false;
    // An empty map keeps a null block, since calloc may return null for zero cells and that would
    // look like a failure.
    if (wanted > 0) {
        cells.reset(static_cast<MapTile*>(std::calloc(static_cast<std::size_t>(wanted), sizeof(MapTile))));
        if (!cells) return false;
    }
    count = static_cast<std::size_t>(wanted);
    return true;
}

std::unique_ptr<Map> Map::Load(const std::string& path) {
    DataFile file(path, DataFile::Read);
    if (file.ReadInt() != signature) FailFile("Not a map file.");
    const std::int32_t fileVersion = file.ReadInt();
    if (fileVersion <= 0) FailFile("Older map version.");
    if (fileVersion > version) FailFile("Newer map version.");
    // The default constructor is private, so make_unique cannot reach it.
    std::unique_ptr<Map> map(new Map);
    map->width = file.ReadInt();
    if (map->width == 0) FailFile("Width cannot be zero.");
    map->height = file.ReadInt();
    if (map->height == 0) FailFile("Height cannot be zero.");
    // Rounded up, so a cell cut short still counts: 20 bytes left give (20 + 7) / 8 = 3 cells.
    const std::uint64_t present = (file.BytesLeft() + cellSize - 1) / cellSize;
    // The signs are tested before the casts to unsigned, and the size is compared with the bytes
    // present before anything is allocated, so a short file cannot demand a huge block. Bytes
    // beyond the last cell are ignored.
    if (map->width < 0 || map->height < 0 ||
        static_cast<std::uint64_t>(map->width) * static_cast<std::uint64_t>(map->height) > present ||
        !map->Allocate())
        FailFile("Invalid map size.");

    MapTile* cell = map->cells.get();
    for (MapTile* end = cell + map->count; cell != end; ++cell) {
        cell->index = file.ReadInt();
        cell->flags = static_cast<std::uint32_t>(file.ReadInt());
    }
    file.Close();
    return map;
}

void Map::Save(const std::string& path) const {
    DataFile file(path, DataFile::Write);
    file.WriteInt(signature);
    file.WriteInt(version);
    file.WriteInt(width);
    file.WriteInt(height);
    // The cells go out in blocks encoded here rather than a byte at a time through the stream;
    // a failed block leaves the stream's error set, which Close reports.
    constexpr std::size_t blockCells = 8192;
    std::vector<unsigned char> block(blockCells * cellSize);
    for (std::size_t first = 0; first < count; first += blockCells) {
        // The last block may be shorter: 10000 cells go out as 8192 and then 1808.
        const std::size_t cellsInBlock = std::min(blockCells, count - first);
        unsigned char* out = block.data();
        for (const MapTile *cell = cells.get() + first, *end = cell + cellsInBlock; cell != end; ++cell) {
            // Lowest byte first whatever the machine's own order: 258 is written as 2, 1, 0, 0.
            // The cast to unsigned keeps the bits of a negative index.
            for (const std::uint32_t value : {static_cast<std::uint32_t>(cell->index), cell->flags}) {
                *out++ = static_cast<unsigned char>(value);
                *out++ = static_cast<unsigned char>(value >> 8);
                *out++ = static_cast<unsigned char>(value >> 16);
                *out++ = static_cast<unsigned char>(value >> 24);
            }
        }
        if (std::fwrite(block.data(), 1, cellsInBlock * cellSize, file.File()) != cellsInBlock * cellSize)
            break;
    }
    file.Close();
}

MapTile& Map::At(std::int32_t x, std::int32_t y) {
    // Each axis is checked by itself: with width 10, x = 10 in row 0 would otherwise reach the
    // first cell of row 1.
    if (x < 0 || x >= width || y < 0 || y >= height)
        throw Exception("Index is out o' bounds.", "Logic error?");
    return cells[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
}

const MapTile& Map::At(std::int32_t x, std::int32_t y) const {
    return const_cast<Map*>(this)->At(x, y);
}
