/*
 * Turns state, map and tile sheet files into structures and JSON, and JSON back into the same
 * bytes. Detect chooses the kind, Read runs the matching reader, and the resulting Scan holds
 * either a complete file or the first problem met, with its byte offset. ToJson prints a Scan that
 * has no problem; FromJson checks a document, fills the same structures and passes them to
 * ToBytes. Bytes after a format's end, odd counts and odd Boolean bytes are carried along so that
 * the round trip loses nothing. EngineVerdict instead asks the engine's own loaders about a file
 * on disk.
 */
#include "Formats.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Json.h"
#include "core/Exception.h"
#include "state/State.h"
#include "world/Map.h"
#include "world/TileSheet.h"

namespace data {

namespace {

// Both signatures are compared as little-endian integers: 0x132231D0 is stored as D0 31 22 13, and
// the sheet's as 70 17 2D 13.
constexpr std::uint32_t mapSignature = 0x132231D0;
constexpr std::uint32_t sheetSignature = 0x132D1770;
// Tags are stored like other strings, a four-byte length and then the characters, so a state file
// opens with 05 00 00 00 and "Table".
constexpr const char* headerTag = "Table";
constexpr const char* endTag = "EndTable";

// Reads the primitives of the data file stream with its end-of-file behaviour: an integer that
// runs past the end is -1, a string stops at the end, and `end` is set, as the C library's
// indicator is, once a read has tried to go past the last byte.
struct Reader {
    // Only a reference, so the bytes must outlive the reader. `at` stays at or below their size,
    // which keeps Left from wrapping around.
    const std::string& bytes;
    std::size_t at = 0;
    // Once set it stays set, so one check after several reads covers them all. It is also the only
    // way to tell a missing integer from a stored -1.
    bool end = false;

    std::size_t Left() const { return bytes.size() - at; }

    std::int32_t Int() {
        // One to three leftover bytes are skipped, not returned: the position moves to the end and
        // later reads fail too.
        if (Left() < 4) {
            at = bytes.size();
            end = true;
            return -1;
        }
        std::uint32_t bits = 0;
        // Without the step through unsigned char a byte such as D0 could be sign-extended and set
        // all the higher bits.
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += 4;
        return static_cast<std::int32_t>(bits);
    }
    double Double() {
        // Two separate statements fix the order, low half first. If both are missing, all 64 bits
        // are set and the value is a NaN.
        const auto low = static_cast<std::uint32_t>(Int());
        const auto high = static_cast<std::uint32_t>(Int());
        const std::uint64_t bits = (static_cast<std::uint64_t>(high) << 32) | low;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string String() {
        // A cut length reads as -1, which becomes 4294967295 here and is then clamped to the
        // nothing that is left, giving an empty string.
        const auto length = static_cast<std::uint32_t>(Int());
        std::size_t take = length;
        // A length larger than the rest yields the bytes that are there. With a length of 9 and
        // "EndTable" behind it the result is "EndTable" with `end` set, a case ReadState handles.
        if (take > Left()) {
            take = Left();
            end = true;
        }
        std::string text = bytes.substr(at, take);
        at += take;
        return text;
    }
    // Reading the last byte does not set `end`; only the attempt after it does.
    int Byte() {
        if (Left() == 0) {
            end = true;
            return -1;
        }
        return static_cast<unsigned char>(bytes[at++]);
    }
};

// The counterpart of Reader: the same widths and the same order, so what one writes the other
// reads back.
struct Writer {
    std::string out;
    void Int(std::int32_t value) {
        // Unsigned, so shifting a negative value brings in no sign bits.
        const auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((bits >> (8 * i)) & 0xff);
    }
    void Double(double value) {
        std::uint64_t bits;
        // Copies the bits and writes them low half first, which keeps NaN patterns and -0.0
        // exactly.
        std::memcpy(&bits, &value, sizeof bits);
        Int(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
        Int(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32)));
    }
    void String(const std::string& text) {
        // The length goes out as an unsigned 32-bit number, as Reader::String takes it.
        Int(static_cast<std::int32_t>(static_cast<std::uint32_t>(text.size())));
        out += text;
    }
};

// A few bytes of a file for a message: as a JSON string, at most 24 bytes of it.
std::string Shown(const std::string& bytes) {
    std::string out;
    json::WriteString(out, bytes.substr(0, 24));
    // The last character is the closing quote, so the dots go in before it and the text stays
    // quoted. A string of exactly 24 bytes gets none.
    if (bytes.size() > 24) out.insert(out.size() - 1, "...");
    return out;
}

// Zero takes the plural: "0 bytes", "1 byte", "2 bytes".
std::string Plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The last field separates the two helpers: true here for files that cannot be read as their kind,
// false in Damaged for those the engine still loads in some form.
Problem Refused(std::uint64_t offset, std::string text) {
    return {offset, std::move(text), true};
}
Problem Damaged(std::uint64_t offset, std::string text) {
    return {offset, std::move(text), false};
}

// Leaves `type` untouched when it returns false, so callers may read it only after true. Table and
// EndTable count as no leaf and are handled before this is asked.
bool IsLeafTag(const std::string& tag, StateEntry::Type& type) {
    if (tag == "Number")
        type = StateEntry::Number;
    else if (tag == "String")
        type = StateEntry::String;
    else if (tag == "Boolean")
        type = StateEntry::Boolean;
    else
        return false;
    return true;
}

// Reads tag, value, key for each entry; a table's key comes after its EndTable. An explicit stack
// stands in for recursion, so an entry is added to the table on top, and a finished table moves
// into its parent once its key is known.
Scan ReadState(const std::string& bytes) {
    Scan scan{Kind::State, {}, StateFile{}};
    StateFile& file = std::get<StateFile>(scan.file);
    Reader r{bytes};
    const std::string header = r.String();
    // With fewer than 4 bytes the header reads as an empty string, so this branch catches that too
    // and only words it differently.
    if (header != headerTag) {
        scan.problem = Refused(0, bytes.size() < 4 ? "the file ends inside its header"
                                                   : "the file begins with the string " + Shown(header) +
                                                         ", not with \"Table\"");
        return scan;
    }
    // The open tables, the root first; each knows where its type tag began.
    struct Open {
        StateEntry entry;
        std::uint64_t begin;
    };
    std::vector<Open> open;
    // The root stands for the whole file. Its tag was the header, so it begins at byte 0, and it
    // has no key.
    open.push_back({StateEntry{StateEntry::Table, {}, 0, {}, 0, {}}, 0});
    // Names whichever table is on top of the stack at the time of the call, so the stack must be
    // in its final state before this is used.
    auto runsPast = [&](std::uint64_t entryAt, const std::string& what) {
        const Open& table = open.back();
        scan.problem =
            Refused(entryAt, what + " runs past the end of the file (" +
                                 Plural(bytes.size(), "byte", "bytes") + "): the table " +
                                 (open.size() == 1 ? std::string("of the whole file")
                                                   : "begun at byte " + std::to_string(table.begin)) +
                                 " has no \"EndTable\"");
    };
    for (;;) {
        // Taken before the tag is read, so a problem points at the start of the entry and not at
        // the place where reading stopped.
        const std::uint64_t entryAt = r.at;
        const std::string tag = r.String();
        if (tag == endTag) {
            // The root's EndTable ends the format and no key follows it. What comes next is
            // trailing data.
            if (open.size() == 1) {
                // Its length said more than the file holds, yet the bytes there spell the end tag.
                if (r.end)
                    scan.problem =
                        Damaged(entryAt,
                                "the final \"EndTable\" claims " +
                                    std::to_string(static_cast<std::uint32_t>(Reader{bytes, entryAt}.Int())) +
                                    " bytes, but the file ends after 8; the engine reads "
                                    "it as the end anyway");
                break;
            }
            // Moved out before the pop, which destroys the top element.
            Open done = std::move(open.back());
            open.pop_back();
            const std::uint64_t keyAt = r.at;
            done.entry.key = r.String();
            open.back().entry.entries.push_back(std::move(done.entry));
            // The finished table is already off the stack, so the message blames the enclosing
            // table for lacking its end.
            if (r.end) {
                runsPast(keyAt, "the key of the table begun at byte " + std::to_string(done.begin));
                break;
            }
            continue;
        }
        StateEntry::Type type;
        // The stack includes the root, so with a limit of N the root and N nested tables pass and
        // one more throws. EntriesFromJson draws the line at the same depth. This is an exception
        // and not a problem in the scan, because the limit is the tool's own.
        if (tag == "Table") {
            if (static_cast<int>(open.size()) > maxTableDepth)
                throw Beyond("tables nested deeper than " + std::to_string(maxTableDepth) +
                             " levels are beyond this tool");
            open.push_back({StateEntry{StateEntry::Table, {}, 0, {}, 0, {}}, entryAt});
            continue;
        }
        // An unrecognised tag has two causes, told apart by `end`: the file stopped inside the
        // tag, or the tag is complete and unknown.
        if (!IsLeafTag(tag, type)) {
            if (r.end)
                runsPast(entryAt, tag.empty() ? "the type tag expected here" : "the type tag " + Shown(tag));
            else
                scan.problem =
                    Refused(entryAt, "unknown type tag " + Shown(tag) +
                                         " (Number, String, Boolean, Table and EndTable are known)");
            break;
        }
        StateEntry entry;
        entry.type = type;
        // At most one of these three reads runs, and it must come before the key, which follows
        // the value in the file.
        if (type == StateEntry::Number) entry.number = r.Double();
        if (type == StateEntry::String) entry.text = r.String();
        if (type == StateEntry::Boolean) entry.byte = r.Byte();
        entry.key = r.String();
        // Covers both value and key. An entry that was cut is dropped, so the -1 of a missing
        // Boolean byte does not get into the tree.
        if (r.end) {
            runsPast(entryAt, "the " + tag + " entry here");
            break;
        }
        open.back().entry.entries.push_back(std::move(entry));
    }
    // On a problem the tables still open are dropped; the file is not dumped then anyway.
    file.entries = std::move(open.front().entry.entries);
    // Skipped on a problem, where the position marks no proper end of the file.
    if (!scan.problem) file.trailing = bytes.substr(r.at);
    return scan;
}

// A 16-byte header (signature, version, width, height) and then 8 bytes per cell, row by row. The
// order of the checks decides which problem is named: a width of -3 with a height of 0 is reported
// as a zero height.
Scan ReadMap(const std::string& bytes) {
    Scan scan{Kind::Map, {}, MapFile{}};
    MapFile& file = std::get<MapFile>(scan.file);
    Reader r{bytes};
    // A file under 4 bytes reads as -1, which is not the signature, so it ends here as well.
    if (static_cast<std::uint32_t>(r.Int()) != mapSignature) {
        scan.problem =
            Refused(0, bytes.size() < 4 ? "the file is too short for the map signature D0 31 22 13"
                                        : "the file does not begin with the map signature D0 31 22 13");
        return scan;
    }
    const std::int32_t version = r.Int();
    // The comma stores the problem and then returns the scan. `end` has to be asked before the
    // value, because a cut version reads as -1 and would be called older than 1. The fields below
    // follow the same pattern.
    if (r.end) return scan.problem = Refused(4, "the file ends inside the version"), scan;
    if (version <= 0)
        return scan.problem = Refused(4, "version " + std::to_string(version) + " is older than 1"), scan;
    if (version > 1)
        return scan.problem = Refused(4, "version " + std::to_string(version) + " is newer than 1"), scan;
    file.width = r.Int();
    if (r.end) return scan.problem = Refused(8, "the file ends inside the width"), scan;
    if (file.width == 0) return scan.problem = Refused(8, "the width is zero"), scan;
    file.height = r.Int();
    if (r.end) return scan.problem = Refused(12, "the file ends inside the height"), scan;
    if (file.height == 0) return scan.problem = Refused(12, "the height is zero"), scan;
    if (file.width < 0)
        return scan.problem = Refused(8, "the width " + std::to_string(file.width) + " is negative"), scan;
    if (file.height < 0)
        return scan.problem = Refused(12, "the height " + std::to_string(file.height) + " is negative"), scan;
    // Both factors are positive by now and below 2 to the power 31, so the 64-bit product cannot
    // overflow.
    const std::uint64_t cells =
        static_cast<std::uint64_t>(file.width) * static_cast<std::uint64_t>(file.height);
    const std::string size = std::to_string(file.width) + " x " + std::to_string(file.height) + " map";
    // Comes before the sizes below, which multiply by 8 and rely on this bound.
    if (cells > Map::maxCells)
        return scan.problem = Refused(8, "a " + size + " has more cells than a map may hold (2147483647)"),
               scan;
    // Passes when at least one byte of the last cell is there. A 2 x 1 map needs 16 bytes: with 8
    // left, 16 > 15 refuses it; with 9 left, 16 > 16 is false and the check below reports a cut
    // cell.
    if (cells * 8 > r.Left() + 7)
        return scan.problem = Refused(8, "a " + size + " needs " + std::to_string(cells * 8) +
                                             " bytes of cells, but the file holds " +
                                             Plural(r.Left(), "byte", "bytes") + " after its header"),
               scan;
    // Only the last cell can be short here. For a 3 x 2 map it is cell 5, that is column 5 % 3 = 2
    // and row 5 / 3 = 1, and it starts at byte 16 + 40 = 56.
    if (cells * 8 > r.Left()) {
        const std::uint64_t last = cells - 1;
        scan.problem = Damaged(
            16 + last * 8, "the last cell (" + std::to_string(last % file.width) + ", " +
                               std::to_string(last / file.width) +
                               ") is cut short: " + std::to_string(r.Left() - last * 8) +
                               " of its 8 bytes are there; the engine loads the map reading the rest as -1");
        // Width and height are filled in but the cells are still empty, so such a scan must not be
        // dumped.
        return scan;
    }
    // Allocated only after the bytes are known to be there, so a short file with a huge size costs
    // no memory. For the same reason the loop needs no check of `end`.
    file.cells.resize(cells);
    for (MapCell& cell : file.cells) {
        cell.index = r.Int();
        cell.flags = static_cast<std::uint32_t>(r.Int());
    }
    file.trailing = bytes.substr(r.at);
    return scan;
}

// A 12-byte header and 20 bytes per tile. It is milder than the map reader: once the version is
// right, a wrong count or a cut tile counts as damage and not as refusal.
Scan ReadTileSheet(const std::string& bytes) {
    Scan scan{Kind::TileSheet, {}, TileSheetFile{}};
    TileSheetFile& file = std::get<TileSheetFile>(scan.file);
    Reader r{bytes};
    if (static_cast<std::uint32_t>(r.Int()) != sheetSignature) {
        scan.problem = Refused(0, bytes.size() < 4
                                      ? "the file is too short for the tile sheet signature 70 17 2D 13"
                                      : "the file does not begin with the tile sheet signature 70 17 2D 13");
        return scan;
    }
    const std::int32_t version = r.Int();
    if (r.end) return scan.problem = Refused(4, "the file ends inside the version"), scan;
    if (version < 1)
        return scan.problem = Refused(4, "version " + std::to_string(version) + " is older than 1"), scan;
    if (version > 1)
        return scan.problem = Refused(4, "version " + std::to_string(version) + " is newer than 1"), scan;
    // Kept as stored even when zero or negative. No tiles are read then, and all that follows the
    // header becomes trailing data, so writing the file again gives the same bytes.
    file.count = r.Int();
    if (r.end)
        return scan.problem = Damaged(8, "the file ends inside the tile count; the engine reads it as -1 and "
                                         "loads an empty sheet"),
               scan;
    if (file.count > 0) {
        const std::uint64_t count = static_cast<std::uint64_t>(file.count);
        // Rounded up, since a tile that has merely begun is loaded too: 20 bytes left give 1, 21
        // give 2, none give 0.
        const std::uint64_t present = (r.Left() + 19) / 20;
        // The message gives two numbers on purpose. With a count of 5 and 45 bytes left there is
        // room for 2 whole tiles, but the engine loads 3.
        if (count > present)
            return scan.problem =
                       Damaged(8, "tile count " + std::to_string(count) + " is larger than the file holds (" +
                                      Plural(r.Left(), "byte", "bytes") + " left, room for " +
                                      Plural(r.Left() / 20, "tile", "tiles") + "); the engine loads " +
                                      std::to_string(present)),
                   scan;
        // The count now equals the tiles begun, so only the last can be short. With a count of 2
        // and 33 bytes left, tile 1 starts at byte 32 and has 13 of its 20 bytes.
        if (count * 20 > r.Left())
            return scan.problem =
                       Damaged(12 + (count - 1) * 20,
                               "the last tile (" + std::to_string(count - 1) +
                                   ") is cut short: " + std::to_string(r.Left() - (count - 1) * 20) +
                                   " of its 20 bytes are there; the engine loads it reading the rest "
                                   "as -1"),
                   scan;
        // The count was checked against the bytes left, which bounds this allocation and keeps the
        // reads below inside the file.
        file.tiles.resize(count);
        for (SheetTile& tile : file.tiles) {
            tile.border = static_cast<std::uint32_t>(r.Int());
            tile.inner = static_cast<std::uint32_t>(r.Int());
            tile.next = r.Int();
            tile.speed = r.Double();
        }
    }
    file.trailing = bytes.substr(r.at);
    return scan;
}

// A table counts as one entry and its contents are added to that, so a table of two numbers makes
// three.
std::size_t CountEntries(const std::vector<StateEntry>& entries) {
    std::size_t count = entries.size();
    for (const StateEntry& entry : entries)
        count += CountEntries(entry.entries);
    return count;
}

// ---- JSON ----

void Indent(std::string& out, int depth) {
    // Breaks the line before the text, not after it, so callers put it in front of an element or a
    // closing bracket.
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// Puts one entry on a line. The key comes first for the reader's sake, although in the file it
// follows the value; EntriesFromJson looks members up by name, so the order does not matter there.
void EntriesToJson(std::string& out, const std::vector<StateEntry>& entries, int depth) {
    out += '[';
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const StateEntry& entry = entries[i];
        Indent(out, depth + 1);
        out += "{\"key\": ";
        json::WriteString(out, entry.key);
        switch (entry.type) {
        case StateEntry::Number:
            out += ", \"Number\": ";
            json::WriteDouble(out, entry.number);
            break;
        case StateEntry::String:
            out += ", \"String\": ";
            json::WriteString(out, entry.text);
            break;
        case StateEntry::Boolean:
            // Any byte other than 0 counts as true. Values besides 0 and 1 are printed as well, so
            // 7 becomes true with "byte": 7 and can be written back unchanged.
            out += entry.byte ? ", \"Boolean\": true" : ", \"Boolean\": false";
            if (entry.byte != 0 && entry.byte != 1) out += ", \"byte\": " + std::to_string(entry.byte);
            break;
        case StateEntry::Table:
            out += ", \"Table\": ";
            EntriesToJson(out, entry.entries, depth + 1);
            break;
        }
        out += i + 1 < entries.size() ? "}," : "}";
    }
    // Left out for an empty list, which then prints as [] on one line.
    if (!entries.empty()) Indent(out, depth);
    out += ']';
}

void Trailing(std::string& out, const std::string& trailing) {
    // Printed only when there is something, and a missing member is read back as empty. The text
    // starts with a comma, so another member must come before it.
    if (trailing.empty()) return;
    out += ",\n  \"trailing\": ";
    json::WriteString(out, trailing);
}

void ColourToJson(std::string& out, std::uint32_t colour) {
    // Takes alpha from the top byte, then red, green and blue, but prints alpha last: 0xFF112233
    // becomes [17, 34, 51, 255].
    out += '[' + std::to_string((colour >> 16) & 0xff) + ", " + std::to_string((colour >> 8) & 0xff) + ", " +
           std::to_string(colour & 0xff) + ", " + std::to_string(colour >> 24) + ']';
}

// The inverse of EntriesToJson. `depth` is 0 for the root's entries and grows by one per nested
// table.
std::vector<StateEntry> EntriesFromJson(const json::Value& list, int depth) {
    if (list.type != json::Value::Array) throw json::Error(list, "a table's entries must be an array");
    // Checked on the way in, before the entries are visited, so the recursion here and later in
    // ToBytes stays bounded.
    if (depth > maxTableDepth) throw json::Error(list, "tables nest too deep for this tool");
    std::vector<StateEntry> entries;
    entries.reserve(list.items.size());
    for (const json::Value& item : list.items) {
        json::OnlyMembers(item, {"key", "Number", "String", "Boolean", "Table", "byte"}, "an entry");
        StateEntry entry;
        entry.key = json::Bytes(json::Member(item, "key", "an entry"), "the key");
        // Counts the value members found. Each one overwrites the type, but the check at the end
        // of the loop lets through only entries with exactly one, so the type left standing is the
        // right one.
        int kinds = 0;
        if (const json::Value* v = item.Find("Number")) {
            ++kinds, entry.type = StateEntry::Number;
            entry.number = json::Double(*v, "a Number");
        }
        if (const json::Value* v = item.Find("String")) {
            ++kinds, entry.type = StateEntry::String;
            entry.text = json::Bytes(*v, "a String");
        }
        if (const json::Value* v = item.Find("Boolean")) {
            ++kinds, entry.type = StateEntry::Boolean;
            if (v->type != json::Value::Boolean) throw json::Error(*v, "a Boolean must be true or false");
            entry.byte = v->boolean ? 1 : 0;
            // An explicit byte of 1 is accepted and means the same as leaving it out. Zero lies
            // outside the range because it would contradict true.
            if (const json::Value* byte = item.Find("byte")) {
                if (!v->boolean)
                    throw json::Error(*byte, "only a true Boolean has a byte (false is always 0)");
                entry.byte = static_cast<int>(json::Integer(*byte, 1, 255, "the byte of a Boolean"));
            }
        } else if (const json::Value* byte = item.Find("byte")) {
            throw json::Error(*byte, "only a Boolean entry has a byte");
        }
        if (const json::Value* v = item.Find("Table")) {
            ++kinds, entry.type = StateEntry::Table;
            entry.entries = EntriesFromJson(*v, depth + 1);
        }
        // Comes after the lookups so that it catches both an entry without a value and one with
        // several.
        if (kinds != 1)
            throw json::Error(
                item, "an entry needs exactly one of \"Number\", \"String\", \"Boolean\" and \"Table\"");
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string TrailingFromJson(const json::Value& root) {
    const json::Value* trailing = root.Find("trailing");
    return trailing ? json::Bytes(*trailing, "\"trailing\"") : std::string();
}

// The inverse of ColourToJson: four components in the order red, green, blue, alpha, the last
// going to the top byte. The length is checked first because the loop indexes four items.
std::uint32_t ColourFromJson(const json::Value& value, const char* what) {
    if (value.type != json::Value::Array || value.items.size() != 4)
        throw json::Error(value, std::string(what) + " must be an array of red, green, blue and alpha");
    std::uint32_t part[4];
    for (int i = 0; i < 4; ++i)
        part[i] = static_cast<std::uint32_t>(json::Integer(value.items[i], 0, 255, "a colour component"));
    return (part[3] << 24) | (part[0] << 16) | (part[1] << 8) | part[2];
}

} // namespace

// Also the words for "format" in the JSON, so a change here must be matched in FromJson, which
// compares against its own copies. "unknown" is not among those it accepts.
const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::State:
        return "state";
    case Kind::Map:
        return "map";
    case Kind::TileSheet:
        return "tilesheet";
    case Kind::Unknown:
        break;
    }
    return "unknown";
}

// The content decides first and the name only when no signature matches. A damaged file thus still
// reaches the reader for its extension, which can say exactly what is wrong with it.
Kind Detect(const std::string& bytes, const std::string& path) {
    if (bytes.size() >= 4) {
        std::uint32_t first = 0;
        for (int i = 0; i < 4; ++i)
            first |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
        if (first == mapSignature) return Kind::Map;
        if (first == sheetSignature) return Kind::TileSheet;
        // The explicit length of 9 is needed because the literal holds zero bytes and would
        // otherwise end after the first character. A file shorter than 9 bytes compares as
        // unequal.
        if (bytes.compare(0, 9, std::string("\x05\0\0\0Table", 9)) == 0) return Kind::State;
    }
    auto endsWith = [&](const char* suffix) {
        const std::size_t n = std::strlen(suffix);
        // The size test comes first, as a path shorter than the suffix would make the subtraction
        // wrap around.
        return path.size() >= n && path.compare(path.size() - n, n, suffix) == 0;
    };
    if (endsWith(".state")) return Kind::State;
    if (endsWith(".map")) return Kind::Map;
    if (endsWith(".tiles")) return Kind::TileSheet;
    return Kind::Unknown;
}

Scan Read(const std::string& bytes, Kind kind) {
    switch (kind) {
    case Kind::State:
        return ReadState(bytes);
    case Kind::Map:
        return ReadMap(bytes);
    case Kind::TileSheet:
        return ReadTileSheet(bytes);
    case Kind::Unknown:
        break;
    }
    Scan scan;
    // Nine bytes are as many as Detect compares for a state file, the length and the word "Table".
    scan.problem =
        Refused(0, "not a state, map or tile sheet file: it begins with " + Shown(bytes.substr(0, 9)) +
                       ", and its name does not end in .state, .map or .tiles");
    return scan;
}

// Looks for a tile whose animation would lead out of the sheet. It reads the tiles, so it finds
// nothing in a scan that stopped before filling them. The first such tile is reported and the rest
// are not looked at.
std::optional<Problem> CheckTileReferences(const TileSheetFile& file) {
    // Signed and 64 bits wide, so it compares with a negative next without conversion surprises.
    const std::int64_t count = static_cast<std::int64_t>(file.tiles.size());
    for (std::int64_t i = 0; i < count; ++i) {
        const SheetTile& tile = file.tiles[static_cast<std::size_t>(i)];
        // No timer reaches a NaN or positive infinity, so such a tile does not move on and its
        // next does not matter. Negative infinity is reached at once and is still checked.
        if (std::isnan(tile.speed) || tile.speed == INFINITY) continue;
        if (tile.next >= 0 && tile.next < count) continue;
        // Points at the next field, which lies behind two four-byte colours: for tile 2 that is 12
        // + 40 + 8 = 60.
        return Damaged(12 + static_cast<std::uint64_t>(i) * 20 + 8,
                       "tile " + std::to_string(i) + " animates to tile " + std::to_string(tile.next) +
                           ", which the sheet does not have (its tiles are 0 to " +
                           std::to_string(count - 1) + "): a stage showing tile " + std::to_string(i) +
                           " fails with \"Tile " + std::to_string(tile.next) +
                           " is not in the tile sheet.\"");
    }
    return std::nullopt;
}

std::string Summary(const Scan& scan) {
    std::string text;
    std::size_t trailing = 0;
    // The kind is tested along with the alternative, so a scan that holds a StateFile without
    // being of that kind gets an empty text.
    if (const auto* state = std::get_if<StateFile>(&scan.file); state && scan.kind == Kind::State) {
        text = "a state file of " + Plural(CountEntries(state->entries), "entry", "entries");
        trailing = state->trailing.size();
    } else if (const auto* map = std::get_if<MapFile>(&scan.file)) {
        text = "a " + std::to_string(map->width) + " x " + std::to_string(map->height) + " map";
        trailing = map->trailing.size();
    } else if (const auto* sheet = std::get_if<TileSheetFile>(&scan.file)) {
        // Counts the tiles held, not the stored count, so a sheet with count -2 is one of 0 tiles.
        text = "a tile sheet of " + Plural(sheet->tiles.size(), "tile", "tiles");
        trailing = sheet->trailing.size();
    }
    if (trailing)
        text += " (" + Plural(trailing, "byte", "bytes") + " after its end, which the engine ignores)";
    return text;
}

// Loads the file with the engine's classes and drops the result. An empty string means it loaded;
// otherwise it is the engine's message without its reason. Exceptions of other types pass through
// to the caller.
std::string EngineVerdict(Kind kind, const std::string& path) {
    try {
        switch (kind) {
        case Kind::State:
            State::CreateWithEngineSerializers()->LoadFromFile(path);
            break;
        case Kind::Map:
            Map::Load(path);
            break;
        case Kind::TileSheet:
            TileSheet::Load(path);
            break;
        case Kind::Unknown:
            return "not a file of the engine";
        }
    } catch (const Exception& failure) {
        return failure.Message();
    }
    return {};
}

// The inverse of ReadState. The header takes the place of the root's tag, and Walk ends each list
// with EndTable, the root's included.
std::string ToBytes(const StateFile& file) {
    Writer w;
    w.String(headerTag);
    // Tables nest at most maxTableDepth deep, so recursion is safe here.
    struct Walk {
        Writer& w;
        void Entries(const std::vector<StateEntry>& entries) {
            // Indexed by the entry's type, so the order must follow the values of
            // StateEntry::Type.
            static const char* const tags[] = {"Number", "String", "Boolean", "Table"};
            for (const StateEntry& entry : entries) {
                w.String(tags[entry.type]);
                if (entry.type == StateEntry::Number) w.Double(entry.number);
                if (entry.type == StateEntry::String) w.String(entry.text);
                // A single raw byte without a length, so values from 0 to 255 come back as they
                // were read.
                if (entry.type == StateEntry::Boolean) w.out += static_cast<char>(entry.byte);
                if (entry.type == StateEntry::Table) Entries(entry.entries);
                // Comes after the value. For a table the recursive call has just written its
                // EndTable, which puts the key where ReadState expects it.
                w.String(entry.key);
            }
            w.String(endTag);
        }
    };
    Walk{w}.Entries(file.entries);
    w.out += file.trailing;
    return w.out;
}

// Writes the cells it is given without comparing their number with width and height, so the caller
// must keep the two in step. ReadMap and FromJson both do.
std::string ToBytes(const MapFile& file) {
    Writer w;
    w.Int(static_cast<std::int32_t>(mapSignature));
    w.Int(1);
    w.Int(file.width);
    w.Int(file.height);
    w.out.reserve(w.out.size() + file.cells.size() * 8 + file.trailing.size());
    for (const MapCell& cell : file.cells) {
        w.Int(cell.index);
        w.Int(static_cast<std::int32_t>(cell.flags));
    }
    w.out += file.trailing;
    return w.out;
}

// Writes the stored count, not the number of tiles, so an empty sheet with count -2 keeps it.
std::string ToBytes(const TileSheetFile& file) {
    Writer w;
    w.Int(static_cast<std::int32_t>(sheetSignature));
    w.Int(1);
    w.Int(file.count);
    for (const SheetTile& tile : file.tiles) {
        w.Int(static_cast<std::int32_t>(tile.border));
        w.Int(static_cast<std::int32_t>(tile.inner));
        w.Int(tile.next);
        w.Double(tile.speed);
    }
    w.out += file.trailing;
    return w.out;
}

// Expects a scan without a problem. A map with one may have its width and height set but no cells,
// and the loops below go by width and height.
std::string ToJson(const Scan& scan) {
    std::string out = "{\n  \"format\": \"";
    out += KindName(scan.kind);
    out += '"';
    if (scan.kind == Kind::State) {
        const StateFile& file = std::get<StateFile>(scan.file);
        out += ",\n  \"entries\": ";
        EntriesToJson(out, file.entries, 1);
        Trailing(out, file.trailing);
    } else if (scan.kind == Kind::Map) {
        const MapFile& file = std::get<MapFile>(scan.file);
        out += ",\n  \"width\": " + std::to_string(file.width) +
               ",\n  \"height\": " + std::to_string(file.height) + ",\n  \"cells\": [";
        // Advances through the flat cell list while x and y only shape the rows, so there must be
        // width times height cells.
        const MapCell* cell = file.cells.data();
        for (std::int32_t y = 0; y < file.height; ++y) {
            out += y ? ",\n    [" : "\n    [";
            for (std::int32_t x = 0; x < file.width; ++x, ++cell) {
                if (x) out += ", ";
                // A cell without flags is printed as a bare index and one with flags as a pair: 5
                // or [5, 2]. FromJson fills in 0 for the bare form.
                if (cell->flags == 0)
                    out += std::to_string(cell->index);
                else
                    out += '[' + std::to_string(cell->index) + ", " + std::to_string(cell->flags) + ']';
            }
            out += ']';
        }
        out += "\n  ]";
        Trailing(out, file.trailing);
    } else if (scan.kind == Kind::TileSheet) {
        const TileSheetFile& file = std::get<TileSheetFile>(scan.file);
        // The two differ only for an empty sheet stored with a negative count, so ordinary sheets
        // show no "count" member.
        if (file.count != static_cast<std::int32_t>(file.tiles.size()))
            out += ",\n  \"count\": " + std::to_string(file.count);
        out += ",\n  \"tiles\": [";
        for (std::size_t i = 0; i < file.tiles.size(); ++i) {
            const SheetTile& tile = file.tiles[i];
            out += i ? ",\n    {\"border\": " : "\n    {\"border\": ";
            ColourToJson(out, tile.border);
            out += ", \"inner\": ";
            ColourToJson(out, tile.inner);
            out += ", \"next\": " + std::to_string(tile.next) + ", \"speed\": ";
            json::WriteDouble(out, tile.speed);
            out += '}';
        }
        out += file.tiles.empty() ? "]" : "\n  ]";
        Trailing(out, file.trailing);
    }
    out += "\n}\n";
    return out;
}

// Checks the whole document before any bytes are produced, so the result is a complete file or an
// exception that names the value at fault.
std::string FromJson(const std::string& text) {
    // Each table is two levels of JSON: its entry object and its entries array.
    const json::Value root = json::Parse(text, 2 * maxTableDepth + 8);
    if (root.type != json::Value::Object) throw json::Error(root, "the document must be an object");
    const std::string& format = json::Bytes(json::Member(root, "format", "the document"), "\"format\"");
    if (format == "state") {
        json::OnlyMembers(root, {"format", "entries", "trailing"}, "a state document");
        StateFile file;
        file.entries = EntriesFromJson(json::Member(root, "entries", "a state document"), 0);
        file.trailing = TrailingFromJson(root);
        return ToBytes(file);
    }
    if (format == "map") {
        json::OnlyMembers(root, {"format", "width", "height", "cells", "trailing"}, "a map document");
        MapFile file;
        const json::Value& width = json::Member(root, "width", "a map document");
        const json::Value& height = json::Member(root, "height", "a map document");
        // The range of 1 to the largest 32-bit value makes the cast exact and keeps out the sizes
        // ReadMap refuses.
        file.width = static_cast<std::int32_t>(json::Integer(width, 1, INT32_MAX, "the width"));
        file.height = static_cast<std::int32_t>(json::Integer(height, 1, INT32_MAX, "the height"));
        // Multiplied in 64 bits, before the product is used to reserve memory for the cells.
        if (static_cast<std::uint64_t>(file.width) * static_cast<std::uint64_t>(file.height) > Map::maxCells)
            throw json::Error(width, "a map holds at most 2147483647 cells");
        const json::Value& rows = json::Member(root, "cells", "a map document");
        // The number of rows here and the length of each row below must match exactly, which gives
        // ToBytes the width times height cells it relies on.
        if (rows.type != json::Value::Array || rows.items.size() != static_cast<std::size_t>(file.height))
            throw json::Error(rows, "\"cells\" must be an array of " + std::to_string(file.height) + " rows");
        file.cells.reserve(static_cast<std::size_t>(file.width) * static_cast<std::size_t>(file.height));
        for (const json::Value& row : rows.items) {
            if (row.type != json::Value::Array || row.items.size() != static_cast<std::size_t>(file.width))
                throw json::Error(row, "a row must be an array of " + std::to_string(file.width) + " cells");
            for (const json::Value& cell : row.items) {
                if (cell.type == json::Value::Array) {
                    if (cell.items.size() != 2)
                        throw json::Error(cell, "a cell must be an index or [index, flags]");
                    file.cells.push_back({static_cast<std::int32_t>(json::Integer(cell.items[0], INT32_MIN,
                                                                                  INT32_MAX, "a cell index")),
                                          static_cast<std::uint32_t>(
                                              json::Integer(cell.items[1], 0, UINT32_MAX, "cell flags"))});
                } else {
                    file.cells.push_back(
                        {static_cast<std::int32_t>(json::Integer(cell, INT32_MIN, INT32_MAX, "a cell index")),
                         0});
                }
            }
        }
        file.trailing = TrailingFromJson(root);
        return ToBytes(file);
    }
    if (format == "tilesheet") {
        json::OnlyMembers(root, {"format", "count", "tiles", "trailing"}, "a tile sheet document");
        TileSheetFile file;
        const json::Value& tiles = json::Member(root, "tiles", "a tile sheet document");
        if (tiles.type != json::Value::Array) throw json::Error(tiles, "\"tiles\" must be an array");
        // Makes the cast of the tile count to 32 bits below exact.
        if (tiles.items.size() > INT32_MAX) throw json::Error(tiles, "too many tiles");
        for (const json::Value& item : tiles.items) {
            json::OnlyMembers(item, {"border", "inner", "next", "speed"}, "a tile");
            SheetTile tile;
            tile.border = ColourFromJson(json::Member(item, "border", "a tile"), "\"border\"");
            tile.inner = ColourFromJson(json::Member(item, "inner", "a tile"), "\"inner\"");
            tile.next = static_cast<std::int32_t>(
                json::Integer(json::Member(item, "next", "a tile"), INT32_MIN, INT32_MAX, "\"next\""));
            tile.speed = json::Double(json::Member(item, "speed", "a tile"), "\"speed\"");
            file.tiles.push_back(tile);
        }
        // The usual case: without a "count" member the number of tiles is stored.
        file.count = static_cast<std::int32_t>(file.tiles.size());
        if (const json::Value* count = root.Find("count")) {
            // Only a sheet without tiles may give its count: 0 or less, as a file may hold.
            const std::int64_t stored = json::Integer(*count, INT32_MIN, INT32_MAX, "\"count\"");
            // With 3 tiles, 3 is accepted and 4 is not. With none, 0 and -2 pass but 5 does not,
            // since a positive count without tiles would describe a damaged file.
            if (stored != file.count && (stored > 0 || !file.tiles.empty()))
                throw json::Error(*count,
                                  "\"count\" must be the number of tiles (or, with no tiles, 0 or less)");
            file.count = static_cast<std::int32_t>(stored);
        }
        file.trailing = TrailingFromJson(root);
        return ToBytes(file);
    }
    // Looks the member up again to place the error at its value; it is there, because its text was
    // read above.
    throw json::Error(*root.Find("format"), "unknown format \"" + format + "\" (state, map or tilesheet)");
}

} // namespace data
