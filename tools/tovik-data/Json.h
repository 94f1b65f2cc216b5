// A small JSON reader and writer for the data tool. Objects keep their members in the order of
// the text (duplicates included), numbers keep their text so that doubles and integers are read
// exactly, and every value remembers the line and column where it began.
//
// Strings hold bytes. Text that is valid UTF-8 is written as it is; every other byte (0x80 to
// 0xFF, where it does not belong to a valid UTF-8 character) is written as \udc80 to \udcff: a
// lone low surrogate, which no text can hold, so it cannot be mistaken for a character. Reading
// reverses it: a lone \udc80-\udcff is that one byte, \u0000 is the zero byte, and every other
// escape is the character's UTF-8 bytes as in any JSON.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace json {

struct Value {
    enum Type { Null, Boolean, Number, String, Array, Object };

    Type type = Null;
    bool boolean = false;
    std::string text; // the bytes of a string, or the number as written
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> members;
    int line = 0, column = 0;

    // The first member of that name, or null.
    const Value* Find(const std::string& name) const;
};

// A JSON text that cannot be read, or a value that does not fit: "line L, column C: what".
class Error : public std::runtime_error {
  public:
    Error(int line, int column, const std::string& what);
    Error(const Value& at, const std::string& what) : Error(at.line, at.column, what) {}
};

// Reads one JSON value filling the whole text (white space around it allowed). Arrays and
// objects may nest `maxDepth` deep.
Value Parse(const std::string& text, int maxDepth = 4096);

// Appends `bytes` as a JSON string, quotes included, by the rule above.
void WriteString(std::string& out, const std::string& bytes);
// Appends a double so that reading it back gives the same bits: the shortest of %.15g, %.16g
// and %.17g that does, as a number; a value that is not finite as a string "0x" and the 16 hex
// digits of its bits.
void WriteDouble(std::string& out, double value);

// The readers of typed values; each throws Error naming the value's position and `what`.
std::int64_t Integer(const Value& value, std::int64_t low, std::int64_t high, const std::string& what);
double Double(const Value& value, const std::string& what);
const std::string& Bytes(const Value& value, const std::string& what);
const Value& Member(const Value& object, const std::string& name, const std::string& what);
// Fails on any member not in `known` (a misspelt name would otherwise be dropped silently).
void OnlyMembers(const Value& object, std::initializer_list<const char*> known, const std::string& what);

} // namespace json
