// One image format through the media layer, from memory: the decoder the bytes select, then the
// library bitmap made from its pixels. Built once per format (TOVIK_FUZZ_FORMAT); inputs of
// another format are skipped, so each target's corpus stays on its own decoder.
#include <allegro.h>

#include <cstring>

#include "FuzzSupport.h"
#include "graphics/ImageSurface.h"
#include "media/Media.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const media::Bytes bytes(data, size);
    if (std::strcmp(media::ImageFormatOf(bytes), TOVIK_FUZZ_FORMAT) != 0) return 0;
    media::Image image;
    std::string why;
    if (!media::DecodeImage(bytes, image, why)) {
        if (why.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) std::abort();
    for (const bool indices : {false, true}) {
        BITMAP* surface = graphics::MakeSurface(image, true, indices);
        if (!surface || surface->w != image.width || surface->h != image.height) std::abort();
        destroy_bitmap(surface);
    }
    return 0;
}
