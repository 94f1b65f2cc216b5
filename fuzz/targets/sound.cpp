// Sound files through the media layer, from memory, then the library sample made from them.
#include <allegro.h>

#include <algorithm>

#include "FuzzSupport.h"
#include "media/Media.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    media::Sound sound;
    std::string why;
    if (!media::DecodeSound(media::Bytes(data, size), sound, why)) {
        // A refused input is fine, but it must come with a reason.
        if (why.empty()) std::abort();
        return 0;
    }
    // A frame holds one value per channel: 100 stereo frames need 200 values, in data8 for 8-bit
    // sound and in data16 otherwise.
    const std::size_t values = sound.frames * sound.channels;
    if (values != (sound.bits == 8 ? sound.data8.size() : sound.data16.size())) std::abort();
    // The library takes the length in frames and allocates one or two channels, so the copies
    // below rely on channels being 1 or 2.
    SAMPLE* sample =
        create_sample(sound.bits, sound.channels == 2, sound.rate, static_cast<int>(sound.frames));
    if (!sample) std::abort();
    if (sound.bits == 8)
        std::copy(sound.data8.begin(), sound.data8.end(), static_cast<std::uint8_t*>(sample->data));
    else
        std::copy(sound.data16.begin(), sound.data16.end(), static_cast<std::uint16_t*>(sample->data));
    destroy_sample(sample);
    return 0;
}
