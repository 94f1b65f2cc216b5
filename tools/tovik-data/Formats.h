// The engine's three binary data files as the data tool sees them: every byte accounted for, so
// that a file read here and written back is the same file. A state file keeps its entries in
// file order (duplicate keys included), the raw byte of each boolean and whatever follows the
// root's end; map and tile sheet files keep their raw integers and whatever follows their last
// cell or record.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace data {

enum class Kind { State, Map, TileSheet, Unknown };

struct StateEntry {
    enum Type { Number, String, Boolean, Table };
    Type type = Number;
    std::string key;
    double number = 0;
    std::string text;
    int byte = 0;                    // a boolean as stored: 0 is false, anything else true
    std::vector<StateEntry> entries; // a table's entries in file order
};

struct StateFile {
    std::vector<StateEntry> entries;
    std::string trailing; // bytes after the root's end tag, which the engine never reads
};

struct MapCell {
    std::int32_t index;
    std::uint32_t flags;
};

struct MapFile {
    std::int32_t width = 0, height = 0;
    std::vector<MapCell> cells; // row after row
    std::string trailing;
};

struct SheetTile {
    std::uint32_t border = 0, inner = 0; // colours in the 32-bit layout: alpha, red, green, blue
    std::int32_t next = 0;
    double speed = 0;
};

struct TileSheetFile {
    std::int32_t count = 0; // as stored: the number of tiles, or 0 or less for none
    std::vector<SheetTile> tiles;
    std::string trailing;
};

// What is wrong with a file, at which byte. `refused`: the engine refuses to load the file;
// otherwise it loads it, but with values the file does not hold (a file cut short).
struct Problem {
    std::uint64_t offset = 0;
    std::string text;
    bool refused = true;
};

struct Scan {
    Kind kind = Kind::Unknown;
    std::optional<Problem> problem;
    std::variant<StateFile, MapFile, TileSheetFile> file;
};

// Tables may nest this deep in what the tool reads and builds; deeper ones are beyond it. The
// reader, writer and JSON parser recurse per level, so the bound keeps them well inside the
// stack, also in the sanitizer build, whose frames are several times larger.
constexpr int maxTableDepth = 500;
// Thrown for a file the tool cannot represent (tables nested too deep); not a fault of the file.
struct Beyond : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* KindName(Kind kind);
// The format a file is in, from its first bytes, else from the extension of `path` (.state,
// .map, .tiles); Unknown when neither tells.
Kind Detect(const std::string& bytes, const std::string& path);
// Reads `bytes` as the engine would, step by step, noting the first problem and where it lies.
Scan Read(const std::string& bytes, Kind kind);
// The first tile of a sound tile sheet whose animation leads to a tile the sheet does not have
// (a stage showing it fails), at the byte of its `next`; none when every reference holds. A tile
// whose speed is NaN or infinite never switches, so its `next` is never followed.
std::optional<Problem> CheckTileReferences(const TileSheetFile& file);
// One line saying what a sound file holds ("a state file of 3 entries").
std::string Summary(const Scan& scan);

// The engine's own loader run over the file: empty when it loads, else its error message.
std::string EngineVerdict(Kind kind, const std::string& path);

std::string ToBytes(const StateFile& file);
std::string ToBytes(const MapFile& file);
std::string ToBytes(const TileSheetFile& file);

// The JSON form of a sound file, and back: FromJson throws json::Error naming the line and
// column of what is wrong.
std::string ToJson(const Scan& scan);
std::string FromJson(const std::string& text);

} // namespace data
