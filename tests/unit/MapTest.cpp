// Maps: the file format byte for byte, what loading makes of damaged files, sizes that cannot
// be had, and finding cells by position.
#include <gtest/gtest.h>

#include <functional>

#include "TempFolder.h"
#include "core/Exception.h"
#include "world/Map.h"

namespace {

// Spells a 32-bit number as its four bytes, lowest first, so 0x80000021 gives 21 00 00 80. A
// negative argument converts to its two's complement: -5 becomes FB FF FF FF. The braces build the
// string from four chars, so zero bytes are kept.
std::string Int(std::uint32_t n) {
    return std::string{char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char(n >> 24)};
}

// The 16 bytes before the cells: signature, version 1, width, height. Sizes pass through
// unchecked, so tests can build headers with zero or negative ones.
std::string Header(std::uint32_t width, std::uint32_t height) {
    return Hex("D0 31 22 13  01 00 00 00") + Int(width) + Int(height);
}

// Joins both texts of an Exception so one comparison covers them. "none" means nothing was thrown;
// an exception of another type passes through and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.Message() + " | " + error.Reason();
    }
    return "none";
}

// GoogleTest makes a new fixture for each test, so no test sees another's folder. The path is
// initialised from the folder and must stay declared after it.
struct MapFile : ::testing::Test {
    TempFolder folder;
    std::string path = folder / "test.map";

    std::unique_ptr<Map> Loaded(const std::string& bytes) {
        WriteBytes(path, bytes);
        return Map::Load(path);
    }
    std::string LoadError(const std::string& bytes) {
        WriteBytes(path, bytes);
        return ErrorOf([&] { Map::Load(path); });
    }
    // 3 x 2, every cell distinct, flags beyond the five named ones on two cells.
    static std::unique_ptr<Map> Sample() {
        // The loop gives cell (x, y) the index x + 10y and the single flag bit x + 3y, so swapped
        // cells or swapped coordinates show up: (1, 1) holds 11 and 16.
        auto map = std::make_unique<Map>(3, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                map->At(x, y) = {x + 10 * y, 1u << (x + 3 * y)};
        // Replaces the loop's 0x20 with bits 0, 5 and 31, so losing high flag bits would be
        // noticed; the negative index below does the same for the sign.
        map->At(2, 1).flags = 0x80000021;
        map->At(0, 0).index = -5;
        return map;
    }
    // Sample() written out by hand, index before flags and row 0 before row 1: 16 header bytes and
    // 6 cells of 8 make 64. Change it together with Sample().
    static std::string SampleBytes() {
        return Header(3, 2) + Int(-5) + Int(1) + Int(1) + Int(2) + Int(2) + Int(4) + //
               Int(10) + Int(8) + Int(11) + Int(16) + Int(12) + Int(0x80000021);
    }
};

TEST_F(MapFile, SavesItsCellsRowAfterRowByteForByte) {
    Sample()->Save(path);
    EXPECT_EQ(ReadBytes(path), SampleBytes());
    // Literal bytes, so a mistake in Int or Header cannot hide by appearing on both sides.
    EXPECT_EQ(ReadBytes(path).substr(0, 16), Hex("D0 31 22 13 01 00 00 00 03 00 00 00 02 00 00 00"));

    Map(0, 5).Save(path);
    EXPECT_EQ(ReadBytes(path), Header(0, 5)) << "an empty map saves, though it cannot be loaded";
    EXPECT_EQ(LoadError(ReadBytes(path)), "Width cannot be zero. | Wrong file?");
}

TEST_F(MapFile, LoadsWhatItSaved) {
    // Bytes after the last cell are ignored on loading, and the save below does not bring them
    // back.
    auto map = Loaded(SampleBytes() + "bytes after the cells");
    ASSERT_EQ(map->Width(), 3);
    ASSERT_EQ(map->Height(), 2);
    const auto sample = Sample();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(map->At(x, y).index, sample->At(x, y).index) << x << ", " << y;
            EXPECT_EQ(map->At(x, y).flags, sample->At(x, y).flags) << x << ", " << y;
        }
    map->Save(path);
    EXPECT_EQ(ReadBytes(path), SampleBytes());
}

TEST_F(MapFile, MalformedFilesGiveTheirErrors) {
    const std::string cell = Int(1) + Int(2);
    // Rows with two faults pin the order of the checks: a zero width or height is reported before
    // a negative partner. Two negatives multiply to a positive count, -2 x -2 = 4, and four cells
    // are supplied, so only the signs give that file away.
    const struct {
        const char* what;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"empty file", "", "Not a map file. | Wrong file?"},
        {"tile sheet signature", Hex("70 17 2D 13  01 00 00 00") + Int(1) + Int(1) + cell,
         "Not a map file. | Wrong file?"},
        {"version 0", Hex("D0 31 22 13  00 00 00 00") + Int(1) + Int(1) + cell,
         "Older map version. | Wrong file?"},
        {"version -3", Hex("D0 31 22 13  FD FF FF FF") + Int(1) + Int(1) + cell,
         "Older map version. | Wrong file?"},
        {"version 2", Hex("D0 31 22 13  02 00 00 00") + Int(1) + Int(1) + cell,
         "Newer map version. | Wrong file?"},
        {"width 0", Header(0, 1) + cell, "Width cannot be zero. | Wrong file?"},
        {"width 0, height negative", Header(0, -1), "Width cannot be zero. | Wrong file?"},
        {"height 0", Header(1, 0) + cell, "Height cannot be zero. | Wrong file?"},
        {"height 0, width negative", Header(-1, 0), "Height cannot be zero. | Wrong file?"},
        {"negative width", Header(-1, 1) + cell, "Invalid map size. | Wrong file?"},
        {"negative height", Header(1, -1) + cell, "Invalid map size. | Wrong file?"},
        {"both negative: a positive count", Header(-2, -2) + cell + cell + cell + cell,
         "Invalid map size. | Wrong file?"},
        {"smallest width", Header(0x80000000, 1) + cell, "Invalid map size. | Wrong file?"},
        {"huge size", Header(0x7FFFFFFF, 0x7FFFFFFF) + cell, "Invalid map size. | Wrong file?"},
        {"2^32 cells: the count does not wrap", Header(0x10000, 0x10000) + cell,
         "Invalid map size. | Wrong file?"},
        {"one whole cell too few", Header(2, 2) + cell + cell + cell, "Invalid map size. | Wrong file?"},
        {"no cells at all", Header(1, 1), "Invalid map size. | Wrong file?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadError(c.bytes), c.error) << c.what;
    const std::string missing = folder / "missing.map";
    EXPECT_EQ(ErrorOf([&] { Map::Load(missing); }),
              missing + " couldn't be opened. | Invalid permissions? Stuff like that?");
}

TEST_F(MapFile, EveryTruncationFailsOrReadsTheLastCellShort) {
    const std::string full = SampleBytes();
    const auto sample = Sample();
    // Offset 56 of 64. A file cut exactly there lacks a whole cell and is refused; one byte more
    // and it loads.
    const std::size_t lastCell = full.size() - 8;
    for (std::size_t size = 0; size < full.size(); ++size) {
        const std::string where = "cut at " + std::to_string(size);
        if (size <= lastCell) {
            const std::string expected = size < 4   ? "Not a map file. | Wrong file?"
                                         : size < 8 ? "Older map version. | Wrong file?"
                                                    : "Invalid map size. | Wrong file?";
            EXPECT_EQ(LoadError(full.substr(0, size)), expected) << where;
            continue;
        }
        // Cut inside the last cell: everything before it is intact, the rest reads as -1.
        auto map = Loaded(full.substr(0, size));
        ASSERT_EQ(map->CellCount(), 6u) << where;
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(map->At(x, 0).index, sample->At(x, 0).index) << where;
        EXPECT_EQ(map->At(1, 1).flags, sample->At(1, 1).flags) << where;
        // The index is complete from 60 bytes on. With 57 to 59 its partial bytes are dropped and
        // it reads as -1. The flags would need all 64 bytes, which the loop never reaches.
        EXPECT_EQ(map->At(2, 1).index, size >= lastCell + 4 ? 12 : -1) << where;
        EXPECT_EQ(map->At(2, 1).flags, 0xFFFFFFFFu) << where;
    }
}

TEST(Map, ANewMapIsAllZeroAndNegativeSizesCountAsZero) {
    Map map(3, 2);
    EXPECT_EQ(map.CellCount(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(map.Cells()[i].index, 0);
        EXPECT_EQ(map.Cells()[i].flags, 0u);
    }
    // The negative width becomes 0 while the height stays 7, so the count is 0 and not -28.
    const Map negative(-4, 7);
    EXPECT_EQ(negative.Width(), 0);
    EXPECT_EQ(negative.Height(), 7);
    EXPECT_EQ(negative.CellCount(), 0u);
}

TEST(Map, SizesWhoseCellsCannotBeHadAreRefused) {
    // Each product exceeds a signed 32-bit count. 0x10000 x 0x10000 is 2^32, which would wrap to
    // 0, and the last two are 2^31, just one too many.
    const std::pair<std::int32_t, std::int32_t> sizes[] = {
        {0x7FFFFFFF, 0x7FFFFFFF}, {0x10000, 0x10000}, {0x10000, 0x8000}, {2, 0x40000000}};
    for (const auto& [width, height] : sizes)
        EXPECT_EQ(ErrorOf([&] { Map map(width, height); }), "Couldn't allocate map. | Out of memory?")
            << width << " x " << height;
}

TEST(Map, CellsAreFoundByColumnAndRow) {
    Map map(3, 2);
    map.At(2, 1).index = 42;
    // Cells lie row by row at x + y * width: 2 + 1 * 3 = 5.
    EXPECT_EQ(map.Cells()[5].index, 42) << "(2, 1) is the last cell";
    map.At(1, 1).index = 7;
    EXPECT_EQ(map.Cells()[4].index, 7);
    // Column and row need their own checks: (3, 0) works out to offset 3, which exists but belongs
    // to (0, 1). The extreme values would overflow or wrap careless arithmetic.
    const std::pair<int, int> outside[] = {{3, 0},         {0, 2}, {-1, 0}, {0, -1}, {-2147483647 - 1, 0},
                                           {2147483647, 1}};
    for (const auto& [x, y] : outside)
        EXPECT_EQ(ErrorOf([&] { map.At(x, y); }), "Index is out o' bounds. | Logic error?") << x << ", " << y;
    // With no columns, even (0, 0) is outside, whatever the height.
    const Map empty(0, 5);
    EXPECT_EQ(ErrorOf([&] { empty.At(0, 0); }), "Index is out o' bounds. | Logic error?");
}

} // namespace
