#include "input/Controls.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/DataFile.h"
#include "core/Exception.h"
#include "core/RegularFile.h"
#include "input/XmlText.h"

Control* Controls::Find(const std::string& name) const {
    auto found = controls.find(name);
    return found == controls.end() ? nullptr : found->second.get();
}

void Controls::Set(const std::string& name, const Control& value) {
    std::unique_ptr<Control>& slot = controls[name];
    if (slot && slot->holders.count > 0) replaced.push_back(std::move(slot));
    slot = std::make_unique<Control>(value);
    if (replaced.size() >= pruneAt) {
        std::erase_if(replaced,
                      [](const std::unique_ptr<Control>& kept) { return kept->holders.count == 0; });
        pruneAt = std::max<std::size_t>(8, 2 * replaced.size());
    }
}

namespace xmltext {

// Zero bytes after the text: the parser skips the rest of a multi-byte character it has begun
// without looking, so a file that ends inside one must not take it past the buffer.
constexpr std::size_t padding = 8;

// The file's bytes with line ends as the parser's own loader makes them (CR LF and CR become LF),
// followed by zero bytes; nothing when it cannot be read.
std::optional<std::string> ReadText(const std::string& path) {
    std::FILE* file = core::OpenRegularFile(path);
    if (!file) return std::nullopt;
    std::string bytes;
    char chunk[64 * 1024];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    std::string text;
    text.reserve(bytes.size() + padding);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') {
            text += bytes[i];
        } else {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        }
    }
    text.append(padding, '\0');
    return text;
}

// An upper bound of how deeply elements nest in the text (up to its first zero byte): start tags
// open a level, end tags and empty-element tags close one; comments, declarations and CDATA
// sections are passed over, and quoted attribute values are skipped.
int Nesting(const char* text) {
    int depth = 0, deepest = 0;
    const auto skipPast = [](const char* p, const char* end) {
        const char* found = std::strstr(p, end);
        return found ? found + std::strlen(end) : p + std::strlen(p);
    };
    for (const char* p = text; *p;) {
        if (*p != '<') {
            ++p;
        } else if (p[1] == '/') {
            --depth;
            p += 2;
        } else if (std::strncmp(p, "<!--", 4) == 0) {
            p = skipPast(p + 4, "-->");
        } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
            p = skipPast(p + 9, "]]>");
        } else if (p[1] == '?' || p[1] == '!') {
            p = skipPast(p + 2, ">");
        } else {
            deepest = std::max(deepest, ++depth);
            char quote = 0;
            const char* q = p + 1;
            for (; *q && (quote || *q != '>'); ++q) {
                if (quote) {
                    if (*q == quote) quote = 0;
                } else if (*q == '"' || *q == '\'') {
                    quote = *q;
                }
            }
            if (*q == '>' && q[-1] == '/') --depth;
            p = *q ? q + 1 : q;
        }
    }
    return deepest;
}

} // namespace xmltext

namespace {
using xmltext::maxNesting;
using xmltext::Nesting;
using xmltext::ReadText;

// The name as the saved file can hold it. The file is written with an XML declaration and so is
// read back as UTF-8; a name loaded from a file without one may hold other bytes, which are taken
// as the Latin-1 characters they are in such a file and written in UTF-8.
std::string SavedName(const std::string& name) {
    std::string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    const std::size_t size = name.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
        bool valid = length > 0 && i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (bytes[i + k] & 0xC0) == 0x80;
        if (valid && length == 3) { // no overlong forms, no surrogates
            valid = !(lead == 0xE0 && bytes[i + 1] < 0xA0) && !(lead == 0xED && bytes[i + 1] >= 0xA0);
        } else if (valid && length == 4) {
            valid = !(lead == 0xF0 && bytes[i + 1] < 0x90) && !(lead == 0xF4 && bytes[i + 1] >= 0x90);
        }
        if (valid) {
            out.append(name, i, length);
            i += length;
        } else {
            out += static_cast<char>(0xC0 | (lead >> 6));
            out += static_cast<char>(0x80 | (lead & 0x3F));
            ++i;
        }
    }
    return out;
}

} // namespace

std::unique_ptr<Controls> LoadControls(const std::string& path) {
    auto result = std::make_unique<Controls>();

    TiXmlDocument document;
    const std::optional<std::string> text = ReadText(path);
    if (!text || Nesting(text->c_str()) > maxNesting || (document.Parse(text->c_str()), document.Error()))
        throw Exception(path + " couldn't be loaded.", "Invalid permissions? Missing file?");

    TiXmlNode* rootNode = document.FirstChild("Controls");
    TiXmlElement* root = rootNode ? rootNode->ToElement() : nullptr;
    if (!root) throw Exception(path + " is missing the root element.", "Syntax error?");

    // Elements before the first `Control` are ignored; from it on, every element is a control.
    TiXmlNode* firstNode = root->FirstChild("Control");
    TiXmlElement* element = firstNode ? firstNode->ToElement() : nullptr;
    for (; element; element = element->NextSiblingElement()) {
        const char* name = element->Attribute("Name");
        if (!name) throw Exception(path + " is missing the attribute `Name'.", "Syntax error?");
        Control control;
        if (element->QueryIntAttribute("Type", &control.type) != TIXML_SUCCESS)
            throw Exception("Failed to read `Type' attribute.", "Syntax error?");
        if (element->QueryIntAttribute("Button", &control.button) != TIXML_SUCCESS)
            throw Exception("Failed to read `Button' attribute.", "Syntax error?");
        result->Set(name, control);
    }
    return result;
}

void SaveControls(const Controls& controls, const std::string& path) {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* root = new TiXmlElement("Controls");
    document.LinkEndChild(root);
    for (const auto& [name, control] : controls.Entries()) {
        auto* element = new TiXmlElement("Control");
        element->SetAttribute("Name", SavedName(name));
        element->SetAttribute("Type", control->type);
        element->SetAttribute("Button", control->button);
        root->LinkEndChild(element);
    }

    // The engine's atomic save: the previous file is replaced only once the new one is complete.
    // Every failure, also one to start the save, is the controls file's write error.
    try {
        DataFile file(path, DataFile::Write);
        if (!document.SaveFile(file.File())) throw Exception("", "");
        file.Close();
    } catch (const Exception&) {
        throw Exception(path + " couldn't be written.", "Out of disk space? Invalid permissions?");
    }
}

bool IsKnownControlType(int type) {
    return type == static_cast<int>(ControlType::Keyboard) || type == static_cast<int>(ControlType::Joystick);
}

std::optional<ButtonState> ControlState(const Control& control, const Input& input) {
    if (control.type == static_cast<int>(ControlType::Keyboard)) return input.KeyState(control.button);
    if (control.type != static_cast<int>(ControlType::Joystick))
        throw Exception("invalid `Type'", "Logic error?");
    if (control.button >= 0) return input.JoystickButtonState(control.button, 0);
    if (input.JoystickTotal() < 1) return std::nullopt;

    const JoystickDirections stick = input.JoystickDirection();
    switch (control.button) {
    case -1:
        if (stick.vertical == Direction::Up) return stick.verticalState;
        break;
    case -2:
        if (stick.vertical == Direction::Down) return stick.verticalState;
        break;
    case -3:
        if (stick.horizontal == Direction::Left) return stick.horizontalState;
        break;
    case -4:
        if (stick.horizontal == Direction::Right) return stick.horizontalState;
        break;
    default:
        break;
    }
    return std::nullopt;
}
