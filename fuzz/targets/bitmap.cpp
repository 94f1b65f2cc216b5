// Image files as Bitmap.Create reads them. The first byte picks the file name's extension, which
// picks the reader; the rest is the file.
#include "graphics/Bitmap.h"
#include "FuzzSupport.h"
#include "core/Exception.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const extensions[] = {".pcx", ".bmp", ".tga", ".lbm", ".png", ".jpg"};
    if (size < 1) return 0;
    const std::string path = fuzz::ScratchPath(extensions[data[0] % std::size(extensions)]);
    fuzz::WriteFile(path, data + 1, size - 1);
    try {
        Bitmap bitmap(path);
        if (bitmap.Width() <= 0 || bitmap.Height() <= 0) std::abort();
    } catch (const Exception&) {
    }
    unlink(path.c_str());
    return 0;
}
