// The data tool: state, map and tile sheet files to JSON and back byte for byte, the check of
// broken files (what, where, and the same verdict as the engine's loaders), and build errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Formats.h"
#include "Json.h"
#include "TempFolder.h"
#include "state/Serializer.h"
#include "state/State.h"
#include "world/Map.h"
#include "world/TileSheet.h"

namespace {

// Lays out a file integer in little-endian order, so Int(1) is 01 00 00 00 and Int(-3) is FD FF FF
// FF. Going through the unsigned type makes the shifts and masks of negative values well defined.
std::string Int(std::int32_t value) {
    const auto n = static_cast<std::uint32_t>(value);
    return std::string{char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char(n >> 24)};
}
// A four-byte length and then the bytes, so Str("Table") takes 9 bytes and Str("a") takes 5. The
// offsets expected in the tests below are sums of such sizes.
std::string Str(const std::string& text) {
    return Int(static_cast<std::int32_t>(text.size())) + text;
}
// Copies the representation rather than converting the value, so the sign of -0.0 and the payload
// of a NaN reach the file unchanged.
std::string Dbl(double value) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}
// Makes doubles that no literal can express, such as a NaN with a chosen payload.
double FromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Signature and version take 8 bytes, so the width is at offset 8, the height at 12 and the first
// cell at 16. In a tile sheet the count is at 8 and the first tile at 12.
const std::string mapHeader = Hex("D0 31 22 13") + Int(1);
const std::string sheetHeader = Hex("70 17 2D 13") + Int(1);

// Every byte value, and the awkward ones together: zero bytes, invalid and valid UTF-8, escapes.
std::string OddBytes() {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    static const char awkward[] = "a\0b\"\\/\x7f\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xed\xa0\x80\xc0\xaf\xc3";
    // The explicit length keeps the zero byte inside the array, where a plain C string would stop,
    // and the minus one drops the terminator.
    return all + std::string(awkward, sizeof awkward - 1);
}

struct DataTool : ::testing::Test {
    TempFolder folder;

    // Dumps `bytes`, builds the JSON back and expects the same bytes; returns the JSON.
    std::string RoundTrip(const std::string& bytes, const std::string& name) {
        const data::Scan scan = data::Read(bytes, data::Detect(bytes, name));
        // The streamed message is evaluated only when the check fails, so `problem` is
        // dereferenced only when it holds something.
        EXPECT_FALSE(scan.problem) << name << ": " << scan.problem->text;
        const std::string text = data::ToJson(scan);
        std::string built;
        // Catching the error here lets the failure show the JSON that was refused. `built` then
        // stays empty, so the comparison below fails as well for a file that has bytes.
        try {
            built = data::FromJson(text);
        } catch (const json::Error& error) {
            ADD_FAILURE() << name << ": " << error.what() << "\n" << text.substr(0, 2000);
        }
        // A plain comparison inside EXPECT_TRUE keeps GoogleTest from printing both operands: the
        // large map below is 16 + 700 * 300 * 8 = 1,680,016 bytes. The excerpt of the JSON is
        // limited for the same reason.
        EXPECT_TRUE(built == bytes) << name << ": " << built.size() << " bytes built, " << bytes.size()
                                    << " read\n"
                                    << text.substr(0, 2000);
        return text;
    }
};

TEST_F(DataTool, EngineSavedFilesRoundTripByteForByte) {
    // The game's own options file.
    const std::string options = ReadBytes(TOVIK_SOURCE_ROOT "/game/Data/Game/Options.state");
    ASSERT_FALSE(options.empty());
    RoundTrip(options, "Options.state");

    // A tree with every node type, nested tables (an empty one too) and odd strings in keys and values.
    auto state = State::CreateWithEngineSerializers();
    // Creates a node, hands it to the table and returns a pointer for filling in the value. The
    // pointer has to be taken before the move, which gives `node` away. Callers cast it to the
    // class that belongs to `type`, and nothing checks that the two agree.
    auto add = [](STable& table, const std::string& key, const std::string& type) {
        auto node = table.MakeNode(type);
        IStateObject* raw = node.get();
        table.SetChild(key, std::move(node));
        return raw;
    };
    static_cast<NumberState*>(add(*state, "pi", "Number"))->value = 3.141592653589793;
    static_cast<StringState*>(add(*state, OddBytes(), "String"))->value = OddBytes();
    static_cast<BooleanState*>(add(*state, "yes", "Boolean"))->value = true;
    static_cast<BooleanState*>(add(*state, "no", "Boolean"))->value = false;
    auto* inner = static_cast<STable*>(add(*state, "inner", "Table"));
    add(*inner, "empty", "Table");
    auto* deeper = static_cast<STable*>(add(*inner, "deeper", "Table"));
    static_cast<StringState*>(add(*deeper, "", "String"))->value = "";
    // Values that lose bits easily in text: the sign of zero, the smallest subnormal, the largest
    // finite double, and the infinities and NaNs, for which JSON has no number syntax. The NaN
    // made from bits has its sign and a payload set, so writing it merely as "NaN" would not bring
    // its bytes back.
    const double numbers[] = {0.1,
                              -0.0,
                              1e308,
                              5e-324,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              FromBits(0xfff0000000000123),
                              123456789.0,
                              -2.5e-300};
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        static_cast<NumberState*>(add(*deeper, "n" + std::to_string(i), "Number"))->value = numbers[i];
    state->SaveToFile(folder / "tree.state");
    const std::string json = RoundTrip(ReadBytes(folder / "tree.state"), "tree.state");
    EXPECT_NE(json.find("\"0x7ff0000000000000\""), std::string::npos); // infinity as its bits
    // The sign must stay in the text, since a plain 0 would build eight zero bytes. The closing
    // brace in the pattern ensures that the number ends there.
    EXPECT_NE(json.find("\"Number\": -0}"), std::string::npos);
    EXPECT_NE(json.find("\"Number\": 0.1}"), std::string::npos); // the shortest exact form

    // Maps: the smallest, one with negative indexes and flags above bit 4, and a large one.
    Map one(1, 1);
    one.Save(folder / "one.map");
    RoundTrip(ReadBytes(folder / "one.map"), "one.map");
    Map odd(3, 2);
    odd.At(0, 0) = {-7, 0xffffffff};
    // 32 | 2 sets bits 5 and 1, so one cell mixes a flag above bit 4 with a lower one.
    odd.At(2, 1) = {1000, 32 | 2};
    odd.Save(folder / "odd.map");
    RoundTrip(ReadBytes(folder / "odd.map"), "odd.map");
    Map large(700, 300);
    // Width and height differ, and the values depend on both x and y, so swapping rows and columns
    // would change the bytes.
    for (std::int32_t y = 0; y < 300; ++y)
        for (std::int32_t x = 0; x < 700; ++x)
            large.At(x, y) = {x * y, static_cast<std::uint32_t>((x + y) % 40)};
    large.Save(folder / "large.map");
    RoundTrip(ReadBytes(folder / "large.map"), "large.map");

    // Tile sheets: empty, and tiles with every colour component and odd speeds.
    TileSheet empty;
    empty.Save(folder / "empty.tiles");
    RoundTrip(ReadBytes(folder / "empty.tiles"), "empty.tiles");
    // Written by hand so that the test controls each bit. A tile is two colours, the next tile and
    // the speed, 4 + 4 + 4 + 8 = 20 bytes, which makes this sheet 12 + 3 * 20 = 72 bytes long.
    std::string sheet = sheetHeader + Int(3);
    // The four bytes of 0x80FF0001 are all different, so colour components put in the wrong order
    // would show. The cast is needed because the value is above the largest signed 32-bit integer.
    sheet += Int(static_cast<std::int32_t>(0x80FF0001)) + Int(-1) + Int(2) + Dbl(0.25);
    sheet += Int(0) + Int(0x12345678) + Int(-5) + Dbl(FromBits(0x7ff8000000000001));
    sheet += Int(1) + Int(2) + Int(0) + Dbl(-0.0);
    RoundTrip(sheet, "three.tiles");
}

TEST_F(DataTool, WhatTheEngineIgnoresOrCollapsesSurvivesTheRoundTrip) {
    const std::string end = Str("EndTable");
    // An entry is stored as type tag, value, key, with the key last: the first case holds the
    // value "b" and then the value "a", both under the key "k". RoundTrip also expects no problem
    // to be reported, so oddities that the engine accepts must not be flagged.
    const std::string cases[] = {
        // Keys out of order and twice (the engine keeps the later), a boolean stored as 2.
        Str("Table") + Str("String") + Str("b") + Str("k") + Str("String") + Str("a") + Str("k") +
            Str("Boolean") + '\x02' + Str("z") + end,
        // Bytes after the root's end, which the engine never reads.
        Str("Table") + end + "\x00\xff tail",
        // A map and a tile sheet with bytes after their last cell or record.
        mapHeader + Int(1) + Int(1) + Int(4) + Int(8) + "rest",
        sheetHeader + Int(1) + Int(1) + Int(2) + Int(3) + Dbl(1.5) + "\x01",
        // A negative tile count: no tiles, the rest of the file ignored.
        sheetHeader + Int(-4) + "ignored",
    };
    for (const std::string& bytes : cases)
        RoundTrip(bytes, "case");
}

TEST_F(DataTool, TablesNestAsDeepAsTheToolAllowsAndNoDeeper) {
    // Builds a root table with `depth` tables inside one another and a Boolean in the innermost.
    // Each table's key follows its EndTable, so nested(1) is Table, Table, the leaf, EndTable,
    // "k0", EndTable. The root is not counted in `depth`.
    auto nested = [](int depth) {
        std::string bytes = Str("Table");
        for (int i = 0; i < depth; ++i)
            bytes += Str("Table");
        bytes += Str("Boolean") + '\x01' + Str("leaf");
        for (int i = 0; i < depth; ++i)
            bytes += Str("EndTable") + Str("k" + std::to_string(i));
        return bytes + Str("EndTable");
    };
    RoundTrip(nested(data::maxTableDepth), "deep.state");
    // One level more is reported by an exception and not as a problem in the scan, so callers of
    // Read have to handle both.
    EXPECT_THROW(data::Read(nested(data::maxTableDepth + 1), data::Kind::State), data::Beyond);
}

TEST_F(DataTool, CheckNamesTheFaultAndItsOffsetAndAgreesWithTheEngine) {
    const std::string end = Str("EndTable");
    struct Case {
        const char* name;
        std::string bytes;
        std::uint64_t offset;
        const char* text;   // part of the problem's text
        const char* engine; // the engine's message; empty when it loads the file anyway
    };
    // Offsets follow from the sizes of the parts. In "noend.state" the entries stop after 9 + 10 +
    // 8 + 5 = 32 bytes, and "cutnested.state" has another 9-byte table tag, which gives 41. In
    // "lastcell.map" the header and sizes take 16 bytes and the first cell 8, so the cut cell
    // begins at 24. In "count.tiles" the 40 bytes left make room for 40 / 20 = 2 tiles.
    const Case cases[] = {
        {"lower.state", Str("table") + end, 0, "begins with the string \"table\"", "Invalid file."},
        {"short.state", "\x05", 0, "ends inside its header", "Invalid file."},
        {"integer.state",
         Str("Table") + Str("Number") + Dbl(1) + Str("a") + Str("Integer") + Int(1) + Str("b") + end, 32,
         "unknown type tag \"Integer\"", "Invalid ID: Integer"},
        {"noend.state", Str("Table") + Str("Number") + Dbl(1) + Str("a"), 32, "has no \"EndTable\"",
         "Invalid ID: "},
        {"cut.state", Str("Table") + Str("Number") + Dbl(1) + Str("a") + Str("String") + Int(50) + "abc", 32,
         "the String entry here runs past the end", "Invalid table."},
        {"cutnested.state", Str("Table") + Str("Table") + Str("Number") + Dbl(1) + Str("a"), 41,
         "the table begun at byte 9 has no \"EndTable\"", "Invalid ID: "},
        {"nokey.state", Str("Table") + Str("Table") + end + Int(9) + "ab", 30,
         "the key of the table begun at byte 9 runs past", "Invalid table."},
        {"text.map", "ABCDEFGH", 0, "does not begin with the map signature", "Not a map file."},
        {"old.map", Hex("D0 31 22 13") + Int(0), 4, "version 0 is older than 1", "Older map version."},
        {"new.map", Hex("D0 31 22 13") + Int(2), 4, "version 2 is newer than 1", "Newer map version."},
        {"zero.map", mapHeader + Int(0) + Int(5), 8, "the width is zero", "Width cannot be zero."},
        {"zeroh.map", mapHeader + Int(5) + Int(0), 12, "the height is zero", "Height cannot be zero."},
        {"negative.map", mapHeader + Int(-3) + Int(2), 8, "the width -3 is negative", "Invalid map size."},
        {"huge.map", mapHeader + Int(300) + Int(400) + std::string(40, '\0'), 8,
         "a 300 x 400 map needs 960000 bytes of cells, but the file holds 40 bytes after its header",
         "Invalid map size."},
        {"header.map", mapHeader + Int(3), 12, "ends inside the height", "Invalid map size."},
        {"lastcell.map", mapHeader + Int(2) + Int(1) + Int(1) + Int(2) + Int(3), 24,
         "the last cell (1, 0) is cut short: 4 of its 8 bytes", ""},
        {"text.tiles", "ABCDEFGH", 0, "does not begin with the tile sheet signature",
         "is not a valid tile sheet."},
        {"old.tiles", Hex("70 17 2D 13") + Int(0), 4, "version 0 is older than 1",
         "is an older tile sheet version."},
        {"new.tiles", Hex("70 17 2D 13") + Int(7), 4, "version 7 is newer than 1",
         "is a newer tile sheet version."},
        {"count.tiles", sheetHeader + Int(99999) + std::string(40, '\0'), 8,
         "tile count 99999 is larger than the file holds (40 bytes left, room for 2 tiles); the engine loads "
         "2",
         ""},
        {"lasttile.tiles", sheetHeader + Int(2) + std::string(30, '\0'), 32,
         "the last tile (1) is cut short: 10 of its 20 bytes", ""},
        {"nocount.tiles", sheetHeader + "\x01", 8, "ends inside the tile count", ""},
        {"strange.bin", "\x01\x02\x03\x04", 0, "not a state, map or tile sheet file", ""},
    };
    for (const Case& c : cases) {
        const std::string path = folder / c.name;
        // The tool reads the bytes from memory but the engine's loader takes a path, so the same
        // contents must also be on disk.
        WriteBytes(path, c.bytes);
        // The name takes part in the detection: "text.map" and "text.tiles" hold the same bytes
        // and are still expected to be read as different kinds.
        const data::Scan scan = data::Read(c.bytes, data::Detect(c.bytes, path));
        // Has to be an ASSERT, because the checks that follow dereference `problem`.
        ASSERT_TRUE(scan.problem) << c.name;
        EXPECT_EQ(scan.problem->offset, c.offset) << c.name << ": " << scan.problem->text;
        EXPECT_NE(scan.problem->text.find(c.text), std::string::npos) << c.name << ": " << scan.problem->text;
        // A file of unknown kind has no loader whose verdict could be compared.
        if (scan.kind == data::Kind::Unknown) continue;
        // The tool's verdict is the engine's: refused exactly when the loader throws.
        const std::string engine = data::EngineVerdict(scan.kind, path);
        EXPECT_EQ(scan.problem->refused, !engine.empty()) << c.name << ": " << engine;
        EXPECT_NE(engine.find(c.engine), std::string::npos) << c.name << ": " << engine;
        // Searching for an empty string succeeds in any text, so the check above says nothing when
        // no engine message is expected. This one then demands that the loader really accepted the
        // file.
        if (!*c.engine) {
            EXPECT_EQ(engine, "") << c.name;
        }
    }
}

// An animation that leads to a tile the sheet does not have is found, at the byte of its `next`,
// unless the tile never switches; the sheet itself still loads, so only the reference is at fault.
TEST_F(DataTool, CheckFindsAnimationsThatLeadPastTheLastTile) {
    // The colours play no part in the check and stay zero; only `next` and `speed` vary.
    const auto tile = [](std::int32_t next, double speed) {
        return Int(0) + Int(0) + Int(next) + Dbl(speed);
    };
    struct Case {
        const char* name;
        std::string tiles;
        std::int32_t count;
        std::uint64_t offset; // 0: no problem
        const char* text;
    };
    // An offset is 12 for the header and count, 20 for each earlier tile and 8 for the two colours
    // before `next`: tile 1 gives 12 + 20 + 8 = 40. Valid targets run from 0 to count - 1, so 3 is
    // the first bad one in a sheet of three. NaN and infinite speeds excuse a bad target, but a
    // negative speed does not.
    const Case cases[] = {
        {"good", tile(1, 0.5) + tile(0, 0.5) + tile(2, 0), 3, 0, ""},
        {"past", tile(1, 0.5) + tile(7, 0.5), 2, 12 + 20 + 8,
         "tile 1 animates to tile 7, which the sheet does not have (its tiles are 0 to 1)"},
        {"negative", tile(-1, 2), 1, 12 + 8, "tile 0 animates to tile -1"},
        {"never switches", tile(9, std::nan("")) + tile(9, INFINITY), 2, 0, ""},
        {"after a good one", tile(0, 1) + tile(1, 1) + tile(3, -1), 3, 12 + 40 + 8,
         "\"Tile 3 is not in the tile sheet.\""},
    };
    for (const Case& c : cases) {
        const std::string bytes = sheetHeader + Int(c.count) + c.tiles;
        const data::Scan scan = data::Read(bytes, data::Kind::TileSheet);
        // A bad reference is not a problem of the scan, so a caller that wants it found has to run
        // CheckTileReferences as well.
        ASSERT_FALSE(scan.problem) << c.name;
        const auto problem = data::CheckTileReferences(std::get<data::TileSheetFile>(scan.file));
        // 0 can stand for "no problem" because the earliest `next` field lies at 12 + 8 = 20.
        if (!c.offset) {
            EXPECT_FALSE(problem) << c.name << ": " << problem->text;
            continue;
        }
        ASSERT_TRUE(problem) << c.name;
        EXPECT_EQ(problem->offset, c.offset) << c.name;
        EXPECT_NE(problem->text.find(c.text), std::string::npos) << c.name << ": " << problem->text;
    }
}

// Every cut and many single-byte changes of sound files: the tool calls a file refused exactly
// when the engine's loader refuses it, and every file it finds sound comes back byte for byte.
TEST_F(DataTool, DamagedFilesGetTheEnginesVerdict) {
    // In the order of `kinds` below, since both arrays are walked with one index. The files are
    // 108, 48 and 52 bytes long.
    const std::string sound[] = {
        Str("Table") + Str("Number") + Dbl(0.5) + Str("a") + Str("Table") + Str("Boolean") + '\x01' +
            Str("b") + Str("EndTable") + Str("t") + Str("String") + Str("xy") + Str("s") + Str("EndTable"),
        mapHeader + Int(2) + Int(2) + Int(1) + Int(0) + Int(2) + Int(3) + Int(4) + Int(5) + Int(6) + Int(7),
        sheetHeader + Int(2) + Int(1) + Int(2) + Int(3) + Dbl(0.5) + Int(4) + Int(5) + Int(6) + Dbl(2),
    };
    const std::string path = folder / "file";
    int checked = 0;
    // The kind is passed in and not detected, because damage to the signature could otherwise
    // change which loader is being compared.
    auto verify = [&](const std::string& bytes, data::Kind kind) {
        WriteBytes(path, bytes);
        const data::Scan scan = data::Read(bytes, kind);
        const std::string engine = data::EngineVerdict(kind, path);
        // A problem alone does not mean refusal: a map whose last cell is cut short has one, and
        // the engine still loads it.
        const bool refused = scan.problem && scan.problem->refused;
        EXPECT_EQ(refused, !engine.empty())
            << data::KindName(kind) << " of " << bytes.size()
            << " bytes: " << (scan.problem ? scan.problem->text : "no problem") << " / " << engine;
        // Files with a problem are left out of the round trip even when the engine would load
        // them.
        if (!scan.problem) {
            EXPECT_EQ(data::FromJson(data::ToJson(scan)), bytes);
        }
        ++checked;
    };
    const data::Kind kinds[] = {data::Kind::State, data::Kind::Map, data::Kind::TileSheet};
    for (int k = 0; k < 3; ++k) {
        const std::string& bytes = sound[k];
        // Runs from the empty file up to and including the whole one, so the undamaged file is
        // verified too.
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
            verify(bytes.substr(0, cut), kinds[k]);
        for (std::size_t at = 0; at < bytes.size(); ++at)
            for (const int value : {0x00, 0x07, 0xff}) {
                // A fresh copy for each change, so only one byte ever differs from the sound file.
                // Where the byte already has the chosen value, the sound file is simply checked
                // again.
                std::string changed = bytes;
                changed[at] = static_cast<char>(value);
                verify(changed, kinds[k]);
            }
    }
    // The cuts give 109 + 49 + 53 = 211 files and the changes 3 * (108 + 48 + 52) = 624, so 835
    // are checked. The bound catches loops that stop covering most of them.
    EXPECT_GT(checked, 700);
}

TEST_F(DataTool, BuildNamesTheLineAndColumnOfWhatIsWrong) {
    // Lines and columns count from 1. In the first case the second line starts with a space, so
    // "width" begins at column 2 and the second comma is at column 13. Errors of JSON syntax and
    // errors of meaning, such as a width of 0, arrive as the same exception type with the same
    // kind of position.
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {"{\"format\": \"map\",\n \"width\": 2,,",
         "line 2, column 13: expected a member name in quotes, found ','"},
        {"{\"format\": \"state\", \"entries\": [\n  {\"key\": \"a\", \"Number\": 1}\n",
         "line 3, column 1: the text ends inside an array"},
        {"{\"format\": \"state\", \"entries\": [{\"key\": \"a\", \"Numbr\": 1}]}",
         "line 1, column 55: an entry has an unknown member \"Numbr\""},
        {"{\"format\": \"state\", \"entries\": [{\"key\": \"a\"}]}",
         "line 1, column 33: an entry needs exactly one of"},
        {"{\"format\": \"state\", \"entries\": [{\"key\": \"\\udc41\", \"String\": \"\"}]}",
         "line 1, column 42: a lone low surrogate"},
        {"{\"format\": \"state\", \"entries\": [{\"key\": \"a\", \"Number\": 1e999}]}",
         "line 1, column 56: a Number 1e999 is too large"},
        {"{\"format\": \"state\", \"entries\": [{\"key\": \"a\", \"Boolean\": false, \"byte\": 3}]}",
         "line 1, column 72: only a true Boolean has a byte"},
        {"{\"format\": \"map\", \"width\": 2, \"height\": 1, \"cells\": [[1, 2, 3]]}",
         "line 1, column 54: a row must be an array of 2 cells"},
        {"{\"format\": \"map\", \"width\": 0, \"height\": 1, \"cells\": []}",
         "line 1, column 28: the width 0 is outside 1 to 2147483647"},
        {"{\"format\": \"map\", \"width\": 1, \"height\": 1, \"cells\": [[[1, -1]]]}",
         "line 1, column 59: cell flags -1 is outside 0 to 4294967295"},
        {"{\"format\": \"tilesheet\", \"tiles\": [{\"border\": [1, 2, 3], \"inner\": [0, 0, 0, 0], \"next\": "
         "0, \"speed\": 0}]}",
         "line 1, column 46: \"border\" must be an array"},
        {"{\"format\": \"tilesheet\", \"count\": 2, \"tiles\": []}",
         "line 1, column 34: \"count\" must be the number of tiles"},
        {"{\"format\": \"sheet\"}", "line 1, column 12: unknown format \"sheet\""},
        {"{\"format\": \"state\", \"entries\": [{\"key\": \"\xff\", \"String\": \"\"}]}",
         "line 1, column 42: invalid UTF-8"},
    };
    for (const auto& c : cases) {
        try {
            data::FromJson(c.json);
            ADD_FAILURE() << "built: " << c.json;
        } catch (const json::Error& error) {
            // rfind with position 0 can match only at the very start, which makes this a prefix
            // test: the position must be exact, while the message may go on after the expected
            // part.
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u)
                << error.what() << "\nexpected: " << c.error;
        }
    }
}

TEST_F(DataTool, StringsFollowTheDocumentedByteRule) {
    std::string out;
    json::WriteString(out, std::string("\xc3\xa9\xff\0\x01\n\"", 7));
    EXPECT_EQ(out, "\"\xc3\xa9\\udcff\\u0000\\u0001\\n\\\"\"");
    // Hand-written JSON: \u00e9 is the character (two bytes), \udce9 the single byte, pairs join.
    const json::Value value = json::Parse("\"\\u00e9\\udce9\\ud83d\\ude00\\u0000\"");
    EXPECT_EQ(value.text, std::string("\xc3\xa9\xe9\xf0\x9f\x98\x80\0", 8));
}

} // namespace
