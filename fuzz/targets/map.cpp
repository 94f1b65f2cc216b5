// The map file: whatever loads is saved and loaded again, and must come back the same.
#include <cstring>

#include "FuzzSupport.h"
#include "core/Exception.h"
#include "world/Map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::ScratchPath(".map");
    static const std::string copy = fuzz::ScratchPath(".copy.map");
    fuzz::WriteFile(path, data, size);
    std::unique_ptr<Map> map;
    try {
        map = Map::Load(path);
    } catch (const Exception&) {
        return 0;
    }
    // The loaded map must hold exactly width times height tiles; the product is taken in size_t,
    // so large dimensions don't overflow an int.
    if (map->CellCount() != static_cast<std::size_t>(map->Width()) * static_cast<std::size_t>(map->Height()))
        std::abort();
    map->Save(copy);
    // Outside the try: a map that loaded once must load again, so an Exception here escapes and
    // fails the run.
    auto again = Map::Load(copy);
    // Sizes go first because memcmp reads the first map's cell count from both arrays.
    if (again->Width() != map->Width() || again->Height() != map->Height() ||
        std::memcmp(again->Cells(), map->Cells(), map->CellCount() * sizeof(MapTile)) != 0)
        std::abort();
    return 0;
}
