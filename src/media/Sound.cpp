// Sounds through libsndfile, from memory: WAV of every common kind (PCM of any width, float,
// u-law, a-law, ADPCM, the extensible header), AIFF, VOC, Opus and FLAC; Ogg Vorbis goes to
// libvorbisfile (Vorbis.cpp). 8-bit PCM stays 8-bit; everything else becomes 16-bit, rounded.
#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "media/Decoders.h"

namespace media {

namespace {

// The input and read position behind libsndfile's virtual file. Seek and Read keep `at` between 0
// and the size, which Read's subtraction relies on.
struct Memory {
    Bytes bytes;
    sf_count_t at = 0;
};

sf_count_t Length(void* user) {
    return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<Memory*>(user);
    const sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
    // In a 100-byte file, -10 from the end gives 90, and 50 onwards from 80 gives 130, which the
    // clamp turns into 100.
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->at + offset : size + offset;
    m->at = std::clamp<sf_count_t>(to, 0, size);
    return m->at;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    const sf_count_t left = static_cast<sf_count_t>(m->bytes.size()) - m->at;
    // A request past the end is cut to what is left, and at the end the result is 0, which
    // libsndfile takes as end of file.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    if (n > 0) std::memcpy(out, m->bytes.data() + m->at, static_cast<std::size_t>(n));
    m->at += n;
    return n;
}

sf_count_t Write(const void*, sf_count_t, void*) {
    // The file is opened with SFM_READ, so this only fills the slot in the callback table.
    return 0;
}

sf_count_t Tell(void* user) {
    return static_cast<Memory*>(user)->at;
}

// Names the source encoding for the conversion note. Decode asks only for subtypes other than 8
// and 16-bit PCM, so those have no case here.
const char* Encoding(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_24:
        return "24-bit PCM";
    case SF_FORMAT_PCM_32:
        return "32-bit PCM";
    case SF_FORMAT_FLOAT:
        return "32-bit float";
    case SF_FORMAT_DOUBLE:
        return "64-bit float";
    case SF_FORMAT_ULAW:
        return "u-law";
    case SF_FORMAT_ALAW:
        return "a-law";
    case SF_FORMAT_IMA_ADPCM:
        return "IMA ADPCM";
    case SF_FORMAT_MS_ADPCM:
        return "MS ADPCM";
    case SF_FORMAT_GSM610:
        return "GSM 6.10";
    case SF_FORMAT_VORBIS:
        return "Ogg Vorbis";
    case SF_FORMAT_OPUS:
        return "Opus";
    default:
        return "encoded audio";
    }
}

// Expects the format with the subtype and byte order bits masked off. The result also opens
// Decode's error messages, so an unlisted container still needs a readable word.
const char* Container(int major) {
    switch (major) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
        return "WAV";
    case SF_FORMAT_AIFF:
        return "AIFF";
    case SF_FORMAT_OGG:
        return "Ogg";
    case SF_FORMAT_FLAC:
        return "FLAC";
    case SF_FORMAT_VOC:
        return "VOC";
    case SF_FORMAT_AU:
        return "AU";
    default:
        return "sound";
    }
}

// Fills `sound` from an open file but does not close it; DecodeSound does that, and also discards
// the partial result left by a failure.
bool Decode(SNDFILE* file, const SF_INFO& info, Sound& sound, std::string& why) {
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    sound.format = Container(info.format & SF_FORMAT_TYPEMASK);
    // Checked before the channel count sizes any buffer. A count of 1 or 2 also keeps the product
    // of stated frames and channels below within 64 bits.
    if (info.channels < 1 || info.channels > 2) {
        why = std::string(sound.format) + ": " + std::to_string(info.channels) +
              " channels (only mono and stereo are played)";
        return false;
    }
    if (info.samplerate < 1 || info.samplerate > maxSoundRate) {
        why = std::string(sound.format) + ": a rate of " + std::to_string(info.samplerate) +
              " frames a second is out of range";
        return false;
    }
    sound.channels = info.channels;
    sound.rate = info.samplerate;
    sound.bits = subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8 ? 8 : 16;
    // Only 8-bit PCM and 16-bit PCM keep their values; any other subtype, 24-bit FLAC for
    // instance, gets the note.
    const bool exact = sound.bits == 8 || subtype == SF_FORMAT_PCM_16;
    if (!exact) sound.note = std::string(Encoding(subtype)) + " converted to 16-bit";
    // Read to the end in blocks: the frame count a header states is not trusted (a streamed WAV
    // says 0xFFFFFFFF bytes, a damaged one anything). Values come as -1 to 1 (floats may stray
    // beyond) and are rounded, half up, to the bits kept: exact for 8 and 16-bit PCM.
    const std::uint64_t bytesPerFrame = static_cast<std::uint64_t>(sound.bits / 8) * info.channels;
    constexpr sf_count_t blockFrames = 16384;
    std::vector<double> block(static_cast<std::size_t>(blockFrames) * info.channels);
    std::size_t frames = 0;
    // The stated length only sizes the first allocation, and never beyond 8 MB: a damaged header
    // may state anything.
    const std::uint64_t stated = info.frames > 0 ? static_cast<std::uint64_t>(info.frames) : 0;
    // Counts single values, not frames: 2^22 of them at two bytes each make the 8 MB.
    const std::size_t hint =
        static_cast<std::size_t>(std::min<std::uint64_t>(stated * info.channels, std::uint64_t{1} << 22));
    (sound.bits == 8 ? sound.data8.reserve(hint) : sound.data16.reserve(hint));
    for (;;) {
        const sf_count_t got = sf_readf_double(file, block.data(), blockFrames);
        // A read error ends the loop just as the end of the file does, so the frames decoded
        // before it are kept.
        if (got <= 0) break;
        // Tested before the block is appended, so the data never grows past the limit. A full
        // stereo block at 16 bits adds 16384 * 4 = 65536 bytes.
        if ((frames + static_cast<std::uint64_t>(got)) * bytesPerFrame > maxSoundBytes) {
            why = std::string(sound.format) + ": more than " + std::to_string(maxSoundBytes >> 20) +
                  " MB of decoded sound";
            return false;
        }
        // The last block is usually short: 1000 stereo frames give 2000 values, and the rest of
        // `block` still holds the previous read.
        const std::size_t values = static_cast<std::size_t>(got) * info.channels;
        if (sound.bits == 8) {
            for (std::size_t i = 0; i < values; ++i)
                sound.data8.push_back(Unsigned<8>(block[i]));
        } else {
            for (std::size_t i = 0; i < values; ++i)
                sound.data16.push_back(Unsigned<16>(block[i]));
        }
        frames += static_cast<std::size_t>(got);
    }
    // A readable header is not enough; a file that yields no frame at all is a failure.
    if (frames == 0) {
        why = std::string(sound.format) + ": no sound data";
        return false;
    }
    sound.frames = frames;
    return true;
}

} // namespace

bool DecodeSound(Bytes bytes, Sound& sound, std::string& why) {
    // Starts from an empty Sound, and the failure paths below reset it again, so a caller never
    // sees half-decoded data.
    sound = Sound{};
    if (bytes.empty()) {
        why = "the file is empty";
        return false;
    }
    // Asked first because libsndfile would accept Ogg Vorbis too. Ogg Opus fails this test and
    // goes on to libsndfile.
    if (IsOggVorbis(bytes)) {
        const bool decoded = DecodeVorbis(bytes, sound, why);
        if (!decoded) sound = Sound{};
        return decoded;
    }
    // libsndfile keeps a pointer to this object and calls back through it, so it must outlive the
    // handle closed below.
    Memory memory{bytes, 0};
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    // libsndfile expects a zeroed format field when opening for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!file) {
        // With no handle to ask, a null argument fetches the error of the failed open.
        why = std::string("not a sound format we read: ") + sf_strerror(nullptr);
        return false;
    }
    const bool decoded = Decode(file, info, sound, why);
    sf_close(file);
    if (!decoded) sound = Sound{};
    return decoded;
}

} // namespace media
