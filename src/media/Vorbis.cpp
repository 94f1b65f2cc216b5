// Ogg Vorbis through libvorbisfile, from memory: every stream of a chained file in turn (all of
// them with the first one's channels and rate), decoded to floats and rounded to 16-bit.
#define OV_EXCLUDE_STATIC_CALLBACKS // the file-based callbacks the header would define
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "media/Decoders.h"

namespace media {

namespace {

struct Memory {
    Bytes bytes;
    std::size_t at = 0;
};

std::size_t Read(void* out, std::size_t size, std::size_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    if (size == 0) return 0;
    const std::size_t items = std::min(count, (m->bytes.size() - m->at) / size);
    if (items > 0) std::memcpy(out, m->bytes.data() + m->at, items * size);
    m->at += items * size;
    return items;
}

// The position (in frames) the file's last page states: the length of a one-stream file. Only a
// hint for the first allocation, which a damaged file may state as anything.
std::uint64_t LastGranule(Bytes b) {
    constexpr std::size_t pageMost = 65307; // the largest page an Ogg stream can have
    if (b.size() < 14) return 0;
    const std::size_t lowest = b.size() > pageMost ? b.size() - pageMost : 0;
    for (std::size_t at = b.size() - 14 + 1; at-- > lowest;) {
        if (std::memcmp(&b[at], "OggS", 4) != 0) continue;
        std::uint64_t granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = granule << 8 | b[at + 6 + i];
        return granule;
    }
    return 0;
}

const char* Reason(int error) {
    switch (error) {
    case OV_ENOTVORBIS:
        return "the stream is not Vorbis";
    case OV_EVERSION:
        return "a Vorbis version we do not know";
    case OV_EBADHEADER:
        return "the Vorbis headers are damaged";
    default:
        return "the stream is damaged";
    }
}

} // namespace

bool IsOggVorbis(Bytes b) {
    // The first page holds the identification packet alone: "OggS", 22 bytes of page header, the
    // segment count and table, then 1 and "vorbis".
    if (b.size() < 27 || std::memcmp(b.data(), "OggS", 4) != 0) return false;
    const std::size_t packet = 27 + static_cast<std::size_t>(b[26]);
    return b.size() >= packet + 7 && std::memcmp(&b[packet], "\x01vorbis", 7) == 0;
}

bool DecodeVorbis(Bytes bytes, Sound& sound, std::string& why) {
    sound.format = "Ogg";
    Memory memory{bytes, 0};
    // Read as a stream, front to back (without a seek function): the streams of a chained file
    // come one after another, each from its own headers.
    const ov_callbacks io{Read, nullptr, nullptr, nullptr};
    OggVorbis_File file;
    if (const int error = ov_open_callbacks(&memory, &file, nullptr, 0, io); error < 0) {
        why = std::string("Ogg: ") + Reason(error);
        return false;
    }
    const bool decoded = [&] {
        const vorbis_info* info = ov_info(&file, -1);
        if (!info || info->channels < 1 || info->channels > 2) {
            why = "Ogg: " + std::to_string(info ? info->channels : 0) +
                  " channels (only mono and stereo are played)";
            return false;
        }
        if (info->rate < 1 || info->rate > maxSoundRate) {
            why = "Ogg: a rate of " + std::to_string(info->rate) + " frames a second is out of range";
            return false;
        }
        const int channels = info->channels;
        const long rate = info->rate;
        sound.channels = channels;
        sound.rate = static_cast<int>(rate);
        sound.bits = 16;
        sound.note = "Ogg Vorbis converted to 16-bit";
        // Room for what the last page states, within 8 MB.
        sound.data16.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
            std::min<std::uint64_t>(LastGranule(bytes), 1u << 22) * channels, 1u << 22)));
        std::size_t frames = 0;
        for (;;) {
            float** pcm = nullptr;
            int link = 0;
            const long got = ov_read_float(&file, &pcm, 4096, &link);
            if (got == OV_HOLE) continue; // a gap in the data, or the seam of two streams
            if (got <= 0) break;          // the end, or damage the stream cannot pass
            const vorbis_info* now = ov_info(&file, link);
            if (!now || now->channels != channels || now->rate != rate) {
                why = "Ogg: a later stream has other channels or another rate than the first";
                return false;
            }
            if ((frames + static_cast<std::uint64_t>(got)) * 2 * channels > maxSoundBytes) {
                why = "Ogg: more than " + std::to_string(maxSoundBytes >> 20) + " MB of decoded sound";
                return false;
            }
            const std::size_t at = sound.data16.size();
            sound.data16.resize(at + static_cast<std::size_t>(got) * channels);
            std::uint16_t* out = sound.data16.data() + at;
            for (int c = 0; c < channels; ++c)
                for (long i = 0; i < got; ++i)
                    out[i * channels + c] = Unsigned16(pcm[c][i]);
            frames += static_cast<std::size_t>(got);
        }
        if (frames == 0) {
            why = "Ogg: no sound data";
            return false;
        }
        sound.frames = frames;
        return true;
    }();
    ov_clear(&file);
    return decoded;
}

} // namespace media
