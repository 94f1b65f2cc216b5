// The tile sheet file: whatever loads is saved and loaded again with the same tiles.
#include <cstring>

#include "FuzzSupport.h"
#include "core/Exception.h"
#include "world/TileSheet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartLibrary(); // tile colours are split by the current colour depth
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::ScratchPath(".tilesheet");
    static const std::string copy = fuzz::ScratchPath(".copy.tilesheet");
    fuzz::WriteFile(path, data, size);
    std::unique_ptr<TileSheet> sheet;
    try {
        sheet = TileSheet::Load(path);
    } catch (const Exception&) {
        return 0;
    }
    sheet->Save(copy);
    auto again = TileSheet::Load(copy);
    if (again->Total() != sheet->Total()) std::abort();
    for (std::int32_t i = 0; i < sheet->Total(); ++i) {
        const TileSheetTile &a = sheet->At(i), &b = again->At(i);
        if (a.Border() != b.Border() || a.Inner() != b.Inner() || a.next != b.next ||
            std::memcmp(&a.speed, &b.speed, sizeof a.speed) != 0)
            std::abort();
    }
    return 0;
}
