// Reading the engine's small XML files (the controls file, the game's description) safely before
// TinyXML parses them.
#pragma once
#include <optional>
#include <string>

namespace xmltext {

// Deeper files are refused before parsing: the parser recurses once per level of elements.
inline constexpr int maxNesting = 256;

// The file's bytes through the regular-file reader, with line ends as the parser's own loader
// makes them (CR LF and CR become LF), followed by zero bytes; nothing when it cannot be read.
std::optional<std::string> ReadText(const std::string& path);

// An upper bound of how deeply elements nest in the text (up to its first zero byte).
int Nesting(const char* text);

} // namespace xmltext
