// TrueType and OpenType files as Font.Create(path, size) reads them: the first byte picks the size,
// the rest is the file. Every face that loads is measured and drawn (Latin, Greek, Cyrillic, a
// character most faces lack and bytes that are not UTF-8) on bitmaps of 32, 16 and 8 bits.
#include <memory>

#include "FuzzSupport.h"
#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/Font.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string path = fuzz::ScratchPath(".ttf");
    fuzz::WriteFile(path, data + 1, size - 1);
    static const char* const lines[] = {"AVAWAy Tovik 0123", "\xc3\xa9\xce\xa9\xd0\x96 \xe4\xb8\xad",
                                        "\xff\xc0\xaf\xed\xa0\x80 end\xe4\xb8"};
    try {
        Font font(path, 1 + data[0] % 48);
        font.Height();
        for (const int depth : {32, 16, 8}) {
            const std::unique_ptr<BITMAP, void (*)(BITMAP*)> surface(create_bitmap_ex(depth, 64, 24),
                                                                     destroy_bitmap);
            Bitmap target(surface.get(), true);
            for (const char* line : lines) {
                font.Measure(line);
                font.WriteLine(line, depth == 8 ? 3 : -1, -5, 0, target, -2, 200);
                font.WriteJustified(target, line, 0, 60, 10, 40, 100, -1);
            }
        }
    } catch (const Exception&) {
    }
    unlink(path.c_str());
    return 0;
}
