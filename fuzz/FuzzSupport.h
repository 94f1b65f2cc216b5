// Shared by the fuzz targets: the loaders read files, so every input is written to a file in
// memory (/dev/shm) first, and the library is started once without a display.
#pragma once
#include <allegro.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// A path of this process under /dev/shm ending in `extension` (with its dot).
inline std::string ScratchPath(const std::string& extension) {
    const char* folder = std::getenv("TOVIK_FUZZ_DIR");
    return std::string(folder ? folder : "/dev/shm") + "/tovik-fuzz-" + std::to_string(getpid()) + extension;
}

// Writes the bytes to `path`, replacing the file; aborts when that fails, since a run that
// silently tests nothing would be worse.
inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

// The library as the unit tests start it: no display, 32-bit colour.
inline void StartLibrary() {
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) std::abort();
    set_color_depth(32);
}

} // namespace fuzz
