// Font files as Font.Create reads them. The first byte picks the file name's extension, which
// picks the reader (bitmap fonts from images, GRX and BIOS fonts, datafiles, and for 255 font
// lists); the rest is the file.
#include "graphics/Font.h"
#include "FuzzSupport.h"
#include "core/Exception.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const extensions[] = {".pcx", ".bmp", ".tga", ".lbm", ".png", ".fnt", ".dat"};
    if (size < 1) return 0;
    const std::string path =
        fuzz::ScratchPath(data[0] == 255 ? ".txt" : extensions[data[0] % std::size(extensions)]);
    fuzz::WriteFile(path, data + 1, size - 1);
    try {
        Font font(path);
        font.Height();
        font.Measure("Tovik 0123 \xc3\xa9");
    } catch (const Exception&) {
    }
    unlink(path.c_str());
    return 0;
}
