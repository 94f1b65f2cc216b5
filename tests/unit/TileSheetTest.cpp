// Tile sheets: the file format byte for byte, what loading makes of damaged files, editing a
// sheet, and the animation rule the stage view steps its cells with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "ScriptFixture.h"
#include "TempFolder.h"
#include "core/Exception.h"
#include "script/Binding.h"
#include "world/TileSheet.h"

namespace {

// The on-disk integer: four bytes, least significant first.
std::string Int(std::uint32_t n) {
    // Braces pick the constructor that takes a list of characters, so zero bytes stay in the
    // string. The top byte needs no mask because the unsigned shift leaves only eight bits:
    // Int(0xFFFFFFFE) gives FE FF FF FF.
    return std::string{char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char(n >> 24)};
}

// Comparing bit patterns lets a NaN equal itself, which == denies, and tells -0.0 from 0.0. The
// truncation test needs this, as a missing speed reads as all ones.
std::uint64_t Bits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The two colours are given packed and go through the tile's setters, so the library's colour
// layout must be set up before this is called.
TileSheetTile MakeTile(std::int32_t border, std::int32_t inner, std::int32_t next, double speed) {
    TileSheetTile tile;
    tile.SetBorder(border);
    tile.SetInner(inner);
    tile.next = next;
    tile.speed = speed;
    return tile;
}

// Gathering the nine integers in one vector makes a failure print them all at once; `where` names
// the tile or the cut being checked.
void ExpectSameTile(const TileSheetTile& a, const TileSheetTile& b, const std::string& where) {
    EXPECT_EQ(std::vector<int>({a.borderRed, a.borderGreen, a.borderBlue, a.borderAlpha, a.innerRed,
                                a.innerGreen, a.innerBlue, a.innerAlpha, a.next}),
              std::vector<int>({b.borderRed, b.borderGreen, b.borderBlue, b.borderAlpha, b.innerRed,
                                b.innerGreen, b.innerBlue, b.innerAlpha, b.next}))
        << where;
    EXPECT_EQ(Bits(a.speed), Bits(b.speed)) << where;
}

struct TileSheetFile : ::testing::Test {
    void SetUp() override { StartLibraryHeadless(); } // 32-bit colours, as the engine's true-colour modes
    TempFolder folder;
    // Declared after `folder` because members are initialised in order of declaration and this one
    // is built from it.
    std::string path = folder / "test.tiles";

    // Goes through a real file, overwriting the one from the previous call. An exception from Load
    // is not caught here, so it fails the test that expected a sheet.
    std::unique_ptr<TileSheet> Loaded(const std::string& bytes) {
        WriteBytes(path, bytes);
        return TileSheet::Load(path);
    }
    // Joins message and reason into one string to compare. The word "loaded" for a file that
    // raised nothing makes such a comparison fail visibly.
    std::string LoadError(const std::string& bytes) {
        WriteBytes(path, bytes);
        try {
            TileSheet::Load(path);
        } catch (const Exception& error) {
            return error.Message() + " | " + error.Reason();
        }
        return "loaded";
    }
    // Two tiles: every colour component distinct, a negative speed.
    static std::unique_ptr<TileSheet> TwoTiles() {
        auto sheet = std::make_unique<TileSheet>();
        TileSheetTile first;
        // The inner colour of this tile is left alone, so the saved bytes also show the default 00
        // 00 00 FF.
        first.borderRed = 0x11, first.borderGreen = 0x22, first.borderBlue = 0x33, first.borderAlpha = 0x44;
        first.next = 1;
        first.speed = 0.5;
        sheet->Add(first);
        sheet->Add(MakeTile(0x0A0B0C0D, 0x01020304, 0, -2.25));
        return sheet;
    }
    // A 12-byte header (signature, version 1, count 2), then two records of 20 bytes: border,
    // inner, next, speed, 52 bytes in all. The speed is a double with its low half first: 0.5 is
    // 3FE0000000000000 and so ends in E0 3F, and -2.25 ends in 02 C0.
    static std::string TwoTilesBytes() {
        return Hex("70 17 2D 13  01 00 00 00  02 00 00 00") +
               Hex("11 22 33 44  00 00 00 FF  01 00 00 00  00 00 00 00 00 00 E0 3F") +
               Hex("0D 0C 0B 0A  04 03 02 01  00 00 00 00  00 00 00 00 00 00 02 C0");
    }
};

TEST_F(TileSheetFile, SavesItsTilesByteForByte) {
    // An empty sheet still writes its count, so the file is the bare 12-byte header.
    TileSheet empty;
    empty.Save(path);
    EXPECT_EQ(ReadBytes(path), Hex("70 17 2D 13  01 00 00 00  00 00 00 00"));

    TwoTiles()->Save(path);
    EXPECT_EQ(ReadBytes(path), TwoTilesBytes());
}

TEST_F(TileSheetFile, ANewTileIsOpaqueColourZero) {
    const TileSheetTile tile;
    EXPECT_EQ(tile.Border(), static_cast<std::int32_t>(0xFF000000));
    EXPECT_EQ(tile.Inner(), static_cast<std::int32_t>(0xFF000000));
    EXPECT_EQ(tile.next, 0);
    EXPECT_EQ(tile.speed, 0.0);
}

TEST_F(TileSheetFile, LoadsWhatItSavedInFileOrder) {
    const auto sheet = TwoTiles();
    // Extremes: all components 255, the largest next, and a speed that no narrower float could
    // hold.
    sheet->Add(MakeTile(-1, 0x7F000080, 2147483647, 1e300));
    sheet->Save(path);
    auto loaded = TileSheet::Load(path);
    // An assertion, not an expectation, because the loop below indexes up to 2 and At throws
    // beyond the last tile.
    ASSERT_EQ(loaded->Total(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectSameTile(loaded->At(i), sheet->At(i), "tile " + std::to_string(i));
    EXPECT_EQ(loaded->At(2).borderAlpha, 255) << "alpha comes back at 32 bits";

    // A stored next is kept as it is, negative too.
    auto raw = Loaded(Hex("70 17 2D 13  01 00 00 00  01 00 00 00") + Int(0) + Int(0) + Int(0xFFFFFFF9) +
                      Hex("00 00 00 00 00 00 F0 3F") + "bytes after the records");
    ASSERT_EQ(raw->Total(), 1);
    // 0xFFFFFFF9 is -7 in two's complement. The sheet has one tile, so this next names no tile,
    // and loading accepts it all the same.
    EXPECT_EQ(raw->At(0).next, -7);
    EXPECT_EQ(raw->At(0).speed, 1.0);
}

TEST_F(TileSheetFile, MalformedFilesGiveTheirErrorsOrWhatTheyHold) {
    // Signature and version only; the rows below append the count themselves.
    const std::string header = Hex("70 17 2D 13  01 00 00 00");
    const std::string record = Hex("11 22 33 44  00 00 00 FF  01 00 00 00  00 00 00 00 00 00 E0 3F");
    // The interesting rows are the counts. Zero and negative ones give an empty sheet even with a
    // record behind them. A count beyond the data stops where the data stops, but a record of
    // which a single byte is there still counts, so two records and an "x" make three tiles.
    const struct {
        const char* what;
        std::string bytes;
        std::string outcome; // the error, or "loaded" with `total` tiles
        int total = 0;
    } cases[] = {
        {"empty file", "", path + " is not a valid tile sheet. | Wrong file?"},
        {"map signature", Hex("D0 31 22 13  01 00 00 00  00 00 00 00"),
         path + " is not a valid tile sheet. | Wrong file?"},
        {"signature bytes reversed", Hex("13 2D 17 70  01 00 00 00  00 00 00 00"),
         path + " is not a valid tile sheet. | Wrong file?"},
        {"version 0", Hex("70 17 2D 13  00 00 00 00  00 00 00 00"),
         path + " is an older tile sheet version. | Wrong file?"},
        {"version -1", Hex("70 17 2D 13  FF FF FF FF  00 00 00 00"),
         path + " is an older tile sheet version. | Wrong file?"},
        {"version 2", Hex("70 17 2D 13  02 00 00 00  00 00 00 00"),
         path + " is a newer tile sheet version. | Wrong file?"},
        {"count 0", header + Int(0) + record, "loaded", 0},
        {"negative count", header + Int(0xFFFFFFFE) + record, "loaded", 0},
        {"smallest count", header + Int(0x80000000) + record, "loaded", 0},
        {"huge count, one record", header + Int(0x7FFFFFFF) + record, "loaded", 1},
        {"huge count, no record", header + Int(0x7FFFFFFF), "loaded", 0},
        {"count 3, two records and a byte", header + Int(3) + record + record + "x", "loaded", 3},
    };
    // Loads directly instead of through LoadError because the number of tiles is compared as well.
    for (const auto& c : cases) {
        WriteBytes(path, c.bytes);
        std::string outcome;
        // Stays 0 when Load throws, which matches the default total of the error rows.
        int total = 0;
        try {
            total = TileSheet::Load(path)->Total();
            outcome = "loaded";
        } catch (const Exception& error) {
            outcome = error.Message() + " | " + error.Reason();
        }
        EXPECT_EQ(outcome, c.outcome) << c.what;
        EXPECT_EQ(total, c.total) << c.what;
    }
    const std::string missing = folder / "missing.tiles";
    try {
        TileSheet::Load(missing);
        // Without this a Load that threw nothing would pass unnoticed. Recording the failure does
        // not throw, so the handler below is not entered.
        ADD_FAILURE() << "a missing file loaded";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), missing + " couldn't be opened.");
    }
}

TEST_F(TileSheetFile, EveryTruncationReadsTheRecordsThatBegin) {
    const std::string full = TwoTilesBytes();
    const auto original = TwoTiles();
    // Stops one short of the full size, so each round has at least one byte missing.
    for (std::size_t size = 0; size < full.size(); ++size) {
        const std::string where = "cut at " + std::to_string(size);
        // Both errors are accepted here. Below 4 bytes the signature is cut; from 4 to 7 the
        // version is cut and reads as -1, which counts as older than 1.
        if (size < 8) {
            const std::string error = LoadError(full.substr(0, size));
            EXPECT_TRUE(error == path + " is not a valid tile sheet. | Wrong file?" ||
                        error == path + " is an older tile sheet version. | Wrong file?")
                << where << ": " << error;
            continue;
        }
        auto sheet = Loaded(full.substr(0, size));
        // A count cut short reads as -1: no tiles. Otherwise one tile per record begun.
        const int begun = size < 12 ? 0 : static_cast<int>((size - 12 + 19) / 20);
        // Adding 19 before dividing by 20 rounds up. Cut at 32 there are 20 bytes of records: 39 /
        // 20 = 1 tile. Cut at 33 there are 21: 40 / 20 = 2, the second begun by one byte. Cut at
        // 12, 19 / 20 = 0.
        ASSERT_EQ(sheet->Total(), begun) << where;
        // The first record ends at byte 32; before that the tile has missing fields and cannot
        // equal the original.
        if (begun > 0 && size >= 12 + 20) ExpectSameTile(sheet->At(0), original->At(0), where);
    }
    // Inside a record the missing fields read as the stream's end values.
    auto cut = Loaded(full.substr(0, 12 + 4));
    // Sixteen bytes hold the header and the border of tile 0, nothing more.
    ASSERT_EQ(cut->Total(), 1);
    EXPECT_EQ(cut->At(0).Border(), original->At(0).Border());
    EXPECT_EQ(cut->At(0).Inner(), -1) << "-1 split into components and packed again";
    EXPECT_EQ(cut->At(0).innerRed, 255);
    EXPECT_EQ(cut->At(0).next, -1);
    // Both halves of the speed read as -1, so all 64 bits are set. That is a NaN, hence the
    // comparison of bits.
    EXPECT_EQ(Bits(cut->At(0).speed), ~std::uint64_t{0});
    // Four bytes further than the next field: the low half of 0.5, which is zero, is there, and
    // the high half reads as -1.
    cut = Loaded(full.substr(0, 12 + 16));
    EXPECT_EQ(cut->At(0).next, 1);
    EXPECT_EQ(Bits(cut->At(0).speed), 0xFFFFFFFF00000000u) << "the low half read, the high half missing";
}

TEST(TileSheet, NumbersOutsideTheSheetAreRefused) {
    // These tests have no fixture, so the library is started here before MakeTile sets any colour.
    StartLibraryHeadless();
    TileSheet sheet;
    for (int i = 0; i < 3; ++i)
        sheet.Add(MakeTile(0, 0, i + 10, 0));
    const TileSheetTile spare = MakeTile(0, 0, 99, 0);
    // One below the range, one just past the end, and 2 to the power 40. The last has 32 zero low
    // bits, so an index narrowed to 32 bits would turn into 0 and be accepted.
    for (std::int64_t number : {std::int64_t{-1}, std::int64_t{3}, std::int64_t{1} << 40}) {
        // The three actions run for each of the three numbers, nine refusals in all. They capture
        // by reference and are called within the same round, while `number` and `spare` exist.
        for (const auto& action : std::initializer_list<std::function<void()>>{
                 [&] { sheet.At(number); }, [&] { sheet.Remove(number); },
                 [&] { sheet.Replace(number, spare); }}) {
            try {
                action();
                ADD_FAILURE() << "tile " << number << " was accepted";
            } catch (const Exception& error) {
                // what() gives the message and the reason joined by a line break, where the file
                // tests read the two separately.
                EXPECT_EQ(std::string(error.what()), "Invalid index for a tile.\nLogic error?");
            }
        }
    }
    // The refused removals and replacements left the number of tiles as it was.
    EXPECT_EQ(sheet.Total(), 3);
}

TEST(TileSheet, RemovalClosesTheGapAndReplacementDetachesTheOldTile) {
    StartLibraryHeadless();
    TileSheet sheet;
    for (int i = 0; i < 3; ++i)
        sheet.Add(MakeTile(0, 0, i + 10, 0));
    // Dangles once the tile is removed, so it must not be read after that.
    TileSheetTile* removed = &sheet.At(1);
    // Copied out while the tile exists. IsAlive takes just these two numbers, so asking about a
    // destroyed tile does not touch its memory.
    const auto removedLife = std::make_pair(removed->lifeline.Index(), removed->lifeline.Generation());
    sheet.Remove(1);
    ASSERT_EQ(sheet.Total(), 2);
    // The next values 10, 11 and 12 serve as labels that tell which tile moved where.
    EXPECT_EQ(sheet.At(1).next, 12) << "the former tile 2 is tile 1";
    EXPECT_FALSE(Lifeline::IsAlive(removedLife.first, removedLife.second)) << "a removed tile is destroyed";

    // Kept to compare addresses; it stays valid because `detached` takes over the tile.
    TileSheetTile* old = &sheet.At(0);
    // The argument is the very tile being replaced, so its values must be copied before the old
    // tile leaves the sheet.
    const std::unique_ptr<TileSheetTile> detached = sheet.Replace(0, sheet.At(0)); // the copy is made first
    EXPECT_NE(&sheet.At(0), old);
    EXPECT_EQ(detached.get(), old) << "the replaced tile goes to the caller";
    old->next = 77; // detached: the sheet does not see it
    EXPECT_EQ(sheet.At(0).next, 10);

    // Added tiles are copies.
    TileSheetTile added = MakeTile(0, 0, 5, 0);
    sheet.Add(added);
    added.next = 6;
    EXPECT_EQ(sheet.At(2).next, 5);
}

class TileSheetScript : public ScriptFixture {
  protected:
    // The lifeline of the tile box in global `name`.
    std::pair<std::uint32_t, std::uint32_t> LifeOf(const char* name) {
        // The global must hold a box: for nil, lua_touserdata returns null and the fields below
        // could not be read. The pointer stays good after the pop because the global still refers
        // to the box.
        lua_getglobal(L, name);
        const auto* box = static_cast<const script::Box*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return {box->lifeIndex, box->lifeGeneration};
    }
    bool Alive(std::pair<std::uint32_t, std::uint32_t> life) {
        return Lifeline::IsAlive(life.first, life.second);
    }
};

TEST_F(TileSheetScript, AReplacedTileLivesExactlyAsLongAsABoxOfIt) {
    Ok("s = TileSheet.Create() s:Add(TileSheetTile.Create(0, 0, 1)) Kept = s[0] Twin = s[0] "
       "s[0] = TileSheetTile.Create(0, 0, 2) Current = s[0]");
    const auto kept = LifeOf("Kept");
    // Kept and Twin are two boxes of the first tile, made before it was replaced; they still read
    // 1 while the sheet holds 2.
    EXPECT_EQ(Eval("Kept.Next .. ' ' .. s[0].Next"), "1 2");
    // Tiles replaced while no box of them exists go at once: many replacements keep nothing.
    Ok("for i = 1, 100000 do s[0] = TileSheetTile.Create(0, 0, i) end");
    // Reaches the C++ sheet through its box, since reading s[0] in the script would make a box of
    // the tile and spoil the case.
    lua_getglobal(L, "s");
    const auto* sheet = static_cast<TileSheet*>(static_cast<script::Box*>(lua_touserdata(L, -1))->object);
    lua_pop(L, 1);
    // The tile from the last round of the loop, which the script has not boxed. Its numbers are
    // copied now because the next replacement destroys it.
    const std::pair<std::uint32_t, std::uint32_t> neverBoxed{sheet->At(0).lifeline.Index(),
                                                             sheet->At(0).lifeline.Generation()};
    Ok("s[0] = TileSheetTile.Create(0, 0, 6) Current = s[0]");
    EXPECT_FALSE(Alive(neverBoxed)) << "no box of it was made: it goes at once";
    // Taken while Current boxes tile 6. The replacement that follows removes the tile from the
    // sheet and leaves that box as its holder.
    const auto unboxed = LifeOf("Current");
    // Collected twice because Lua runs a userdata's finalizer in one cycle and frees its memory in
    // a later one.
    Ok("s[0] = TileSheetTile.Create(0, 0, 7) collectgarbage() collectgarbage()");
    EXPECT_TRUE(Alive(unboxed)) << "a box of it is still held";
    Ok("Current = nil collectgarbage() collectgarbage()");
    EXPECT_FALSE(Alive(unboxed));
    // Either box keeps the replaced tile; changes through one show through the other.
    Ok("Kept = nil collectgarbage() collectgarbage() Twin.Next = 5");
    // Kept is gone but Twin still reaches the old tile, and writing 5 through it leaves the
    // sheet's tile at 7.
    EXPECT_EQ(Eval("Twin.Next .. ' ' .. s[0].Next"), "5 7");
    Ok("Twin = nil collectgarbage() collectgarbage()");
    EXPECT_FALSE(Alive(kept));
}

TEST(TileSheet, AnimationSwitchesOncePerStepWhenTheTimerReachesTheSpeed) {
    StartLibraryHeadless();
    // The speed is replaced for each row below; next 4 is what a switch shows.
    TileSheetTile slow = MakeTile(0, 0, 4, 1.0);
    // With the same step d, a tile of speed s is shown for ceil(s / d) steps.
    const struct {
        double speed, step;
        int steps;
    } cases[] = {{1.0, 0.25, 4}, {1.0, 0.3, 4}, {1.0, 1.0, 1}, {1.0, 5.0, 1},
                 {0.0, 0.0, 1},  {0.0, 1.0, 1}, {2.5, 1.0, 3}};
    // With speed 1.0 and step 0.3 the timer passes 0.3, 0.6 and 0.9 and switches at 1.2, the
    // fourth step. A zero speed still takes one step, even a step of zero length.
    for (const auto& c : cases) {
        slow.speed = c.speed;
        AnimatedCell cell{7, 0.0};
        int steps = 0;
        // The limit of 100 turns a cell that does not switch into a failed count instead of an
        // endless loop.
        while (cell.tile == 7 && steps < 100) {
            ++steps;
            const bool switched = AdvanceCell(cell, slow, c.step);
            // The result must agree with the cell in each step, both while waiting and when it
            // switches.
            EXPECT_EQ(switched, cell.tile == 4);
        }
        EXPECT_EQ(steps, c.steps) << "speed " << c.speed << " step " << c.step;
        EXPECT_EQ(cell.timer, 0.0) << "time beyond the speed is discarded";
    }
    // A tile whose next is itself never changes; a negative speed switches at once.
    TileSheetTile self = MakeTile(0, 0, 7, 0.0);
    AnimatedCell cell{7, 0.0};
    // The timer is far past the speed of 0, yet switching to tile 7 leaves the cell showing 7.
    AdvanceCell(cell, self, 10.0);
    EXPECT_EQ(cell.tile, 7);
    self.speed = -1.0;
    self.next = 2;
    EXPECT_TRUE(AdvanceCell(cell, self, 0.0));
    EXPECT_EQ(cell.tile, 2);
    // Until the speed is reached the timer keeps what it gathered.
    slow.speed = 1.0;
    AnimatedCell waiting{7, 0.0};
    // Halves and quarters are exact in binary, so the sum can be compared with 0.75 without a
    // tolerance.
    EXPECT_FALSE(AdvanceCell(waiting, slow, 0.5));
    EXPECT_FALSE(AdvanceCell(waiting, slow, 0.25));
    EXPECT_EQ(waiting.timer, 0.75);
}

} // namespace
