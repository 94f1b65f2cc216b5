// Opening and reading files the engine loads: regular files only, so a FIFO or a device named
// where a file is expected fails at once instead of blocking or reading without end.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "core/Buffer.h"

namespace core {

// Opens `path` for binary reading if it names a regular file (a symbolic link to one counts).
// Returns null when it is missing, unreadable or anything else; the open itself never blocks.
std::FILE* OpenRegularFile(const std::string& path);

// True when `path` names a regular file.
bool IsRegularFile(const std::string& path);

// Reads a whole regular file of at most `maxBytes` bytes. On failure returns false and says why
// in `why` ("not a regular file", "larger than N bytes", ...). Reads no more than the file's size
// at open plus nothing: a file growing meanwhile is cut at the size it had.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, Buffer& bytes, std::string& why);

} // namespace core
