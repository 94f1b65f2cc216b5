/*
 * Turns the attributes of a <Game> root element into a GameInfo. The checks run from the outside
 * in: existence, reading, nesting depth, XML syntax, the root's name, then each attribute. A
 * failed check after the existence test sets the problem text and returns defaults, while an
 * unknown attribute sets it and keeps the values.
 */
#include "engine/GameInfo.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "core/Platform.h"
#include "input/XmlText.h"

namespace {

// The parser's descriptions end in a full stop, and count an empty file's line as 0.
std::string Located(const std::string& path, int line, std::string what) {
    if (!what.empty() && what.back() == '.') what.pop_back();
    return path + ": line " + std::to_string(std::max(line, 1)) + ": " + what + "; the file is ignored.";
}

// Names longer than this are no window title or file name anyone wants.
constexpr std::size_t longestText = 200;

} // namespace

GameInfo LoadGameInfo(const std::string& path, std::string& problem) {
    problem.clear();
    std::error_code missing;
    // With an error code passed, exists doesn't throw: a path that can't be examined counts as
    // missing and leaves the problem empty.
    if (!std::filesystem::exists(core::PathOf(path), missing)) return {};

    const std::optional<std::string> text = xmltext::ReadText(path);
    if (!text) {
        problem = path + " couldn't be read; it is ignored.";
        return {};
    }
    // TinyXML parses nested elements by recursion, so the depth is measured on the raw text before
    // Parse could exhaust the stack.
    if (xmltext::Nesting(text->c_str()) > xmltext::maxNesting) {
        problem = path + ": elements nest more than " + std::to_string(xmltext::maxNesting) +
                  " deep; the file is ignored.";
        return {};
    }
    // Returns a fresh GameInfo, so attributes already copied are dropped, and replaces an earlier
    // note about an unknown attribute.
    const auto refuse = [&](int line, const std::string& what) {
        problem = Located(path, line, what);
        return GameInfo{};
    };
    TiXmlDocument document;
    document.Parse(text->c_str());
    if (document.Error()) return refuse(document.ErrorRow(), document.ErrorDesc());

    const TiXmlElement* root = document.RootElement();
    if (!root) return refuse(1, "it holds no element");
    if (std::strcmp(root->Value(), "Game") != 0)
        return refuse(root->Row(), std::string("the element is <") + root->Value() + ">, not <Game>");

    GameInfo info;
    for (const TiXmlAttribute* attribute = root->FirstAttribute(); attribute; attribute = attribute->Next()) {
        const std::string name = attribute->Name();
        const std::string value = attribute->Value();
        // Checked before the name is looked at, so it binds unknown attributes too: 200 bytes
        // pass, 201 refuse the file.
        if (value.size() > longestText)
            return refuse(root->Row(), name + " is longer than " + std::to_string(longestText) + " bytes");
        if (name == "Name") {
            info.name = value;
        } else if (name == "Version") {
            info.version = value;
        } else if (name == "Icon") {
            info.icon = value;
        } else if (name == "ShowFrameRate") {
            // The match is exact: "True" or "1" refuses the whole file.
            if (value != "true" && value != "false")
                return refuse(root->Row(), "ShowFrameRate is \"" + value + "\", not true or false");
            info.showFrameRate = value == "true";
        } else if (problem.empty()) {
            // Likely a misspelling: said (the first one), and the rest of the file still holds.
            problem = path + ": line " + std::to_string(root->Row()) + ": unknown attribute " + name +
                      " (known: Name, Version, Icon, ShowFrameRate); it is ignored.";
        }
    }
    return info;
}
