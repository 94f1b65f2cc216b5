#include "Json.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace json {

namespace {

// Names a byte for an error message without putting unprintable bytes into it: a newline becomes
// byte 0x0A. The casts matter where char is signed, since 0xFF would otherwise compare as negative
// and print sign-extended.
std::string Quoted(char c) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "byte 0x%02X", static_cast<unsigned char>(c));
        return buffer;
    }
    return std::string("'") + c + "'";
}

// The length of the valid UTF-8 character at `p` (at most `left` bytes there), or 0.
std::size_t Utf8Length(const unsigned char* p, std::size_t left) {
    // Reads a byte before looking at `left`, so callers must have at least one byte there.
    const unsigned char b = p[0];
    if (b < 0x80) return 1;
    std::size_t length;
    std::uint32_t code;
    // C0 and C1 could only start overlong forms, and F5 upwards only code points past U+10FFFF, so
    // neither counts as a lead byte.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2, code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, code = b & 0x07;
    } else {
        return 0;
    }
    if (left < length) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, encoded surrogates and code points past U+10FFFF are not text.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which String has made sure of before
// calling. 0xE9 takes the second branch and gives C3 A9.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Reads one text once, front to back: `at` only moves forward and no failure is recovered from. It
// holds a reference to the text, which must outlive it.
class Parser {
  public:
    Parser(const std::string& text, int maxDepth) : text(text), maxDepth(maxDepth) {}

    Value Document() {
        SkipSpace();
        Value value = Parse(0);
        SkipSpace();
        // Only white space may follow the value, so a second value or a stray bracket is an error.
        if (at < text.size()) Fail("unexpected " + Quoted(text[at]) + " after the value");
        return value;
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const { throw Error(line, Column(), what); }
    // Counts bytes from 1, not characters, so a two-byte character moves the column by two.
    int Column() const { return static_cast<int>(at - lineStart) + 1; }

    // The one place where lines are counted. That suffices because String refuses a raw newline,
    // so none can pass unseen.
    void SkipSpace() {
        while (at < text.size()) {
            const char c = text[at];
            if (c == '\n') {
                ++at;
                ++line;
                lineStart = at;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++at;
            } else {
                break;
            }
        }
    }

    void Expect(char c, const char* what) {
        if (at >= text.size()) Fail(std::string("the text ends where ") + what + " was expected");
        if (text[at] != c) Fail("expected " + std::string(what) + ", found " + Quoted(text[at]));
        ++at;
    }

    // Expects white space to be skipped already, so that the position stored in the value is that
    // of its first byte.
    Value Parse(int depth) {
        Value value;
        value.line = line;
        value.column = Column();
        if (at >= text.size()) Fail("the text ends where a value was expected");
        const char c = text[at];
        if (c == '{' || c == '[') {
            // The outermost container has depth 0, so exactly maxDepth of them may nest. With a
            // limit of 1, [1] passes and [[1]] fails at the inner bracket; plain values are not
            // limited.
            if (depth >= maxDepth) Fail("arrays and objects nest too deep");
            ++at;
            const bool object = c == '{';
            value.type = object ? Value::Object : Value::Array;
            SkipSpace();
            // An empty container ends here. The loop below therefore demands an element each time
            // round, which makes the trailing comma in [1,] an error.
            if (at < text.size() && text[at] == (object ? '}' : ']')) {
                ++at;
                return value;
            }
            for (;;) {
                SkipSpace();
                if (object) {
                    if (at >= text.size() || text[at] != '"')
                        Fail(at >= text.size()
                                 ? "the text ends inside an object"
                                 : "expected a member name in quotes, found " + Quoted(text[at]));
                    std::string name = String();
                    SkipSpace();
                    Expect(':', "':'");
                    SkipSpace();
                    // Duplicate names are all kept, in text order; OnlyMembers is what rejects
                    // them.
                    value.members.emplace_back(std::move(name), Parse(depth + 1));
                } else {
                    value.items.push_back(Parse(depth + 1));
                }
                SkipSpace();
                if (at >= text.size())
                    Fail(object ? "the text ends inside an object" : "the text ends inside an array");
                if (text[at] == ',') {
                    ++at;
                    continue;
                }
                Expect(object ? '}' : ']', object ? "',' or '}'" : "',' or ']'");
                return value;
            }
        }
        if (c == '"') {
            value.type = Value::String;
            value.text = String();
            return value;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            value.type = Value::Number;
            // Kept as text so that Integer can read all 64 bits exactly: 9007199254740993 would
            // not survive a detour through a double.
            value.text = NumberText();
            return value;
        }
        // Only the word itself is matched. In truex the x is left over, and the caller fails on it
        // as an unexpected character.
        for (const char* word : {"true", "false", "null"}) {
            if (text.compare(at, std::strlen(word), word) == 0) {
                at += std::strlen(word);
                value.type = word[0] == 'n' ? Value::Null : Value::Boolean;
                value.boolean = word[0] == 't';
                return value;
            }
        }
        Fail("expected a value, found " + Quoted(c));
    }

    // Enforces the JSON grammar, because strtoll and strtod would also take forms such as leading
    // spaces, and Integer and Double do not check where those stopped.
    std::string NumberText() {
        const std::size_t start = at;
        auto digits = [&] {
            const std::size_t from = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                ++at;
            if (at == from) Fail("a number needs a digit here");
        };
        if (text[at] == '-') ++at;
        // Nothing may follow a leading zero but a fraction or exponent: 01 yields 0, and the
        // caller then trips over the 1.
        if (at < text.size() && text[at] == '0')
            ++at;
        else
            digits();
        if (at < text.size() && text[at] == '.') {
            ++at;
            digits();
        }
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
            ++at;
            if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
            digits();
        }
        return text.substr(start, at - start);
    }

    std::uint32_t Hex4() {
        // `at` never exceeds the size, so the subtraction cannot wrap.
        if (text.size() - at < 4) Fail("a \\u escape needs four hex digits");
        std::uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text[at++];
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= h - '0';
            else if (h >= 'a' && h <= 'f')
                code |= h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                code |= h - 'A' + 10;
            else
                Fail("a \\u escape needs four hex digits");
        }
        return code;
    }

    // Starts on the opening quote and ends past the closing one. The result is raw bytes, not
    // necessarily valid UTF-8, since escapes can add single bytes.
    std::string String() {
        ++at; // the opening quote
        std::string out;
        for (;;) {
            if (at >= text.size()) Fail("the text ends inside a string");
            const auto c = static_cast<unsigned char>(text[at]);
            if (c == '"') {
                ++at;
                return out;
            }
            if (c < 0x20) Fail("a string cannot hold " + Quoted(static_cast<char>(c)) + " unescaped");
            if (c >= 0x80) {
                const std::size_t length =
                    Utf8Length(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at);
                if (length == 0) Fail("invalid UTF-8 in a string (write other bytes as \\udc80 to \\udcff)");
                out.append(text, at, length);
                at += length;
                continue;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                ++at;
                continue;
            }
            ++at;
            if (at >= text.size()) Fail("the text ends inside a string");
            const char e = text[at++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                // `at` is just past the u, so two back is the backslash. Taken before Hex4 moves
                // on, so that surrogate errors point at the start of the escape.
                const int escapeColumn = Column() - 2;
                std::uint32_t code = Hex4();
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (text.compare(at, 2, "\\u") != 0)
                        throw Error(line, escapeColumn,
                                    "a high surrogate escape must be followed by a low one");
                    at += 2;
                    const std::uint32_t low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        throw Error(line, escapeColumn,
                                    "a high surrogate escape must be followed by a low one");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC80 && code <= 0xDCFF) {
                    out += static_cast<char>(code - 0xDC00); // one raw byte
                    break;
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    throw Error(line, escapeColumn,
                                "a lone low surrogate escape other than \\udc80 to \\udcff");
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                Fail("unknown escape \\" + std::string(1, e));
            }
        }
    }

    const std::string& text;
    const int maxDepth;
    std::size_t at = 0;
    std::size_t lineStart = 0;
    int line = 1;
};

} // namespace

// Returns the first member of that name, or null when there is none. The pointer leads into this
// value's own members, and OnlyMembers relies on that address.
const Value* Value::Find(const std::string& name) const {
    for (const auto& [key, member] : members)
        if (key == name) return &member;
    return nullptr;
}

Error::Error(int line, int column, const std::string& what)
    : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                         what) {}

Value Parse(const std::string& text, int maxDepth) {
    return Parser(text, maxDepth).Document();
}

// Appends `bytes` so that String reads back exactly the same ones, whatever they are.
void WriteString(std::string& out, const std::string& bytes) {
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    char escape[8];
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = p[i];
        if (c >= 0x80) {
            const std::size_t length = Utf8Length(p + i, size - i);
            if (length == 0) {
                std::snprintf(escape, sizeof escape, "\\udc%02x", c);
                out += escape;
                ++i;
            } else {
                out.append(bytes, i, length);
                i += length;
            }
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The parser would take 0x7f unescaped; it is escaped here to keep the output visible.
            if (c < 0x20 || c == 0x7f) {
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void WriteDouble(std::string& out, double value) {
    char buffer[40];
    if (!std::isfinite(value)) {
        // Written as bits so that the sign and payload of a NaN survive; positive infinity becomes
        // "0x7ff0000000000000". Double reads this form back.
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        std::snprintf(buffer, sizeof buffer, "\"0x%016" PRIx64 "\"", bits);
        out += buffer;
        return;
    }
    // Takes the fewest digits that read back to the same bits: 0.1 stays 0.1, while the sum of 0.1
    // and 0.2 needs 17 digits. Seventeen are enough for any finite double, so the buffer is right
    // even when the loop runs out.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        const double back = std::strtod(buffer, nullptr);
        if (std::memcmp(&back, &value, sizeof value) == 0) break;
    }
    out += buffer;
}

// Both bounds are inclusive. The spelling decides, not the value: 5.0 and 1e3 are refused although
// they are whole.
std::int64_t Integer(const Value& value, std::int64_t low, std::int64_t high, const std::string& what) {
    if (value.type != Value::Number || value.text.find_first_of(".eE") != std::string::npos)
        throw Error(value, what + " must be an integer");
    // strtoll sets errno on overflow but never clears it. Without the reset an old ERANGE would
    // fail a good number; without the test a clamped result could pass when a bound is the 64-bit
    // limit.
    errno = 0;
    const long long number = std::strtoll(value.text.c_str(), nullptr, 10);
    if (errno == ERANGE || number < low || number > high)
        throw Error(value, what + " " + value.text + " is outside " + std::to_string(low) + " to " +
                               std::to_string(high));
    return number;
}

double Double(const Value& value, const std::string& what) {
    if (value.type == Value::String) {
        const std::string& t = value.text;
        // The length is tested first, so the two index accesses stay in range. The prefix must be
        // a lower-case 0x; the digits may have either case.
        bool hex = t.size() == 18 && t[0] == '0' && t[1] == 'x';
        for (std::size_t i = 2; hex && i < t.size(); ++i)
            hex = std::isxdigit(static_cast<unsigned char>(t[i])) != 0;
        if (!hex)
            throw Error(value, what + " as a string must be \"0x\" and 16 hex digits (the double's bits)");
        const std::uint64_t bits = std::strtoull(t.c_str() + 2, nullptr, 16);
        double result;
        std::memcpy(&result, &bits, sizeof result);
        return result;
    }
    if (value.type != Value::Number) throw Error(value, what + " must be a number");
    const double result = std::strtod(value.text.c_str(), nullptr);
    // 1e999 is refused rather than silently turned into infinity. Too small a number is accepted:
    // 1e-999 reads as 0.
    if (std::isinf(result))
        throw Error(value, what + " " + value.text + " is too large for a double (write infinities as bits)");
    return result;
}

// The reference points into `value`, which must outlive its use.
const std::string& Bytes(const Value& value, const std::string& what) {
    if (value.type != Value::String) throw Error(value, what + " must be a string");
    return value.text;
}

// Returns a reference into `object`. A member that is present but null counts as found; checking
// its type is left to the caller.
const Value& Member(const Value& object, const std::string& name, const std::string& what) {
    if (object.type != Value::Object) throw Error(object, what + " must be an object");
    const Value* found = object.Find(name);
    if (!found) throw Error(object, what + " lacks the member \"" + name + "\"");
    return *found;
}

// Does not demand that the known members are present; Member does that when each is fetched.
void OnlyMembers(const Value& object, std::initializer_list<const char*> known, const std::string& what) {
    if (object.type != Value::Object) throw Error(object, what + " must be an object");
    for (const auto& [name, member] : object.members) {
        // Find gives the first member of the name, so another address means this one is a repeat:
        // in {"a":1,"a":2} the second a fails here.
        if (object.Find(name) != &member)
            throw Error(member, what + " has the member \"" + name + "\" twice");
        bool found = false;
        for (const char* k : known)
            found = found || name == k;
        if (!found) throw Error(member, what + " has an unknown member \"" + name + "\"");
    }
}

} // namespace json
