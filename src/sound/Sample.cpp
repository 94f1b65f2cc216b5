/*
 * Turns tone descriptions or decoded sound files into library samples, plays them and writes them
 * out as RIFF WAVE data. Both ways in end with a SAMPLE from create_sample, filled by copying and
 * handed to a Sample object, whose destructor destroys it unless it is marked as borrowed.
 * Synthesis fills a plain byte buffer first and asks the library for memory afterwards. Playing,
 * adjusting and saving read that SAMPLE's own fields, so loaded and synthesised sounds share the
 * same code from then on.
 */
#include "sound/Sample.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/DataFile.h"
#include "core/Exception.h"
#include "media/Media.h"

namespace {

constexpr double pi = 3.141592653589793;

// Truncation toward zero into a 32-bit integer, as the processor converts: values it cannot
// represent (and NaN) give the integer indefinite 0x80000000, whose low byte is 0.
std::uint8_t LowByte(double value) {
    // Written as a negated range test so that NaN, which fails both comparisons, also returns 0.
    // Inside the range the result wraps rather than saturates: 300.7 gives 300 and then 44, and
    // -1.5 gives -1 and then 255.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(value) & 0xff);
}

// Writes exactly four characters and no terminator, so `tag` must have at least four.
void WriteTag(DataFile& file, const char* tag) {
    for (int i = 0; i < 4; ++i)
        file.WriteByte(tag[i]);
}

} // namespace

void SynthesizeTones(const ToneSequence& tones, std::vector<std::uint8_t>& buffer) {
    const std::size_t count = tones.frequencies.size();
    // Leaving here also keeps the division by `count` below from dividing by zero.
    if (count == 0) return;
    const double offset = static_cast<double>(tones.offset & 0xff);
    const double amplitude = static_cast<double>(tones.amplitude & 0xff);
    const double rate = static_cast<double>(tones.rate);
    // The segment length in unsigned 32-bit arithmetic, as the sound format's own sizes are.
    const std::uint32_t product =
        static_cast<std::uint32_t>(tones.rate) * static_cast<std::uint32_t>(tones.duration);
    // The remainder is dropped: rate 44100, duration 1 and 8 frequencies give segments of 5512
    // samples, and the last 4 of the 44100 belong to none. A count too large for 32 bits gives 0,
    // since narrowing it could produce a zero divisor.
    const std::uint64_t segment = count > UINT32_MAX ? 0 : product / static_cast<std::uint32_t>(count);
    const std::uint64_t length = buffer.size();

    for (std::size_t v = 0; v < count; ++v) {
        const std::uint64_t start = v * segment;
        if (start >= length) break; // every later position is past the buffer too
        const std::uint64_t end = std::min(start + segment, length);
        const double frequency = tones.frequencies[v];
        for (std::uint64_t p = start; p < end; ++p) {
            // Cycles elapsed since the segment began, so each tone starts again at phase 0. At
            // rate 8000 and frequency 1000, the third sample has x = 2 / 8000 * 1000 = 0.25, the
            // crest of the sine.
            const double x = static_cast<double>(p - start) / rate * frequency;
            double value = 0;
            switch (tones.wave) {
            case static_cast<int>(SampleWave::Square):
                value = x * amplitude + offset;
                break;
            case static_cast<int>(SampleWave::Sine):
                value = std::sin(2 * pi * x) * amplitude + offset;
                break;
            case static_cast<int>(SampleWave::Triangle):
                // The arcsine of a sine runs between -pi/2 and pi/2, so this wave swings about
                // 1.57 times `amplitude`: with 80 and an offset of 128 it peaks at 253.
                value = std::asin(std::sin(2 * pi * x)) * amplitude + offset;
                break;
            default:
                throw std::invalid_argument("invalid enumeration value");
            }
            buffer[p] = LowByte(value);
        }
    }
}

std::unique_ptr<Sample> Sample::Load(const std::string& path) {
    media::Sound decoded;
    if (!media::LoadSound(path, decoded)) return nullptr;
    // The length is in frames; a stereo frame holds two values. The copies below check no bounds,
    // so the decoded data must not exceed frames x channels values.
    SAMPLE* sound = create_sample(decoded.bits, decoded.channels == 2 ? 1 : 0, decoded.rate,
                                  static_cast<int>(decoded.frames));
    if (!sound) return nullptr;
    if (decoded.bits == 8)
        std::copy(decoded.data8.begin(), decoded.data8.end(), static_cast<std::uint8_t*>(sound->data));
    else
        std::copy(decoded.data16.begin(), decoded.data16.end(), static_cast<std::uint16_t*>(sound->data));
    return std::make_unique<Sample>(sound);
}

std::unique_ptr<Sample> Sample::Synthesize(const ToneSequence& tones) {
    // These checks come before the narrowing to int below, and a rate of at least 1 keeps the
    // phase division in SynthesizeTones valid.
    if (tones.rate < 1 || tones.rate > maxRate) throw Exception("Couldn't allocate sample.", "Invalid rate?");
    if (tones.length < 1) throw Exception("Couldn't allocate sample.", "Invalid length?");
    if (tones.length > maxLength) throw Exception("Couldn't allocate sample.", "Out of memory?");

    // Computed before the library is asked, so a bad wave leaves nothing to free.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(tones.length), 0);
    SynthesizeTones(tones, buffer);

    SAMPLE* sound = create_sample(8, 0, static_cast<int>(tones.rate), static_cast<int>(tones.length));
    if (!sound) throw Exception("Couldn't allocate sample.", "Out of memory?");
    std::copy(buffer.begin(), buffer.end(), static_cast<std::uint8_t*>(sound->data));
    return std::make_unique<Sample>(sound);
}

Sample::Sample(SAMPLE* sound) : sound(sound) {}

Sample::~Sample() {
    if (!borrowedSound) destroy_sample(sound); // stops its voices first
}

int Sample::ClampFrequency(int frequency) const {
    // The library plays at sound->freq * frequency / 1000 and keeps that in 19.12 fixed point.
    if (sound->freq <= 0) return 0;
    // For a 44100 Hz sound this is 524287000 / 44100 = 11888, which plays at 524260 Hz, just under
    // maxRate. The product needs 64 bits before the division.
    const long long highest = static_cast<long long>(maxRate) * 1000 / sound->freq;
    return static_cast<int>(std::clamp<long long>(frequency, 0, highest));
}

int Sample::Play(int volume, int pan, int frequency, bool loop) const {
    return play_sample(sound, std::clamp(volume, 0, 255), std::clamp(pan, 0, 255), ClampFrequency(frequency),
                       loop ? 1 : 0);
}

void Sample::Adjust(int volume, int pan, int frequency, bool loop) const {
    adjust_sample(sound, std::clamp(volume, 0, 255), std::clamp(pan, 0, 255), ClampFrequency(frequency),
                  loop ? 1 : 0);
}

// Stops every voice playing this sample, whereas Adjust reaches only one of them.
void Sample::Stop() const {
    stop_sample(sound);
}

void Sample::SaveToFile(const std::string& path) const {
    const std::uint32_t channels = sound->stereo ? 2 : 1;
    const std::uint32_t bits = sound->bits == 8 ? 8 : 16;
    const std::uint32_t blockSize = bits / 8 * channels;
    const std::uint64_t dataSize = static_cast<std::uint64_t>(sound->len) * blockSize;
    // The RIFF size field is 32 bits wide and counts 36 header bytes besides the data. Testing
    // before the file is opened means an oversized sample writes nothing.
    if (dataSize > UINT32_MAX - 36) throw Exception(path + " couldn't be written.", "Sample too long?");
    const std::uint32_t rate = static_cast<std::uint32_t>(sound->freq);

    DataFile file(path, DataFile::Write);
    WriteTag(file, "RIFF");
    file.WriteInt(static_cast<std::int32_t>(36 + dataSize));
    WriteTag(file, "WAVE");
    WriteTag(file, "fmt ");
    file.WriteInt(16);
    file.WriteShort(1);
    file.WriteShort(static_cast<std::int32_t>(channels));
    file.WriteInt(static_cast<std::int32_t>(rate));
    // Bytes per second: 16-bit stereo at 44100 Hz has blocks of 4 bytes, giving 176400.
    file.WriteInt(static_cast<std::int32_t>(rate * blockSize));
    file.WriteShort(static_cast<std::int32_t>(blockSize));
    file.WriteShort(static_cast<std::int32_t>(bits));
    WriteTag(file, "data");
    file.WriteInt(static_cast<std::int32_t>(dataSize));

    const std::uint64_t values = static_cast<std::uint64_t>(sound->len) * channels;
    if (bits == 8) {
        const auto* data = static_cast<const std::uint8_t*>(sound->data);
        for (std::uint64_t i = 0; i < values; ++i)
            file.WriteByte(data[i]);
    } else {
        // The library's 16-bit values are unsigned; WAVE wants them signed.
        const auto* data = static_cast<const std::uint16_t*>(sound->data);
        // Flipping the top bit moves the midpoint: 0x8000 becomes 0, and 0 becomes 0x8000, which
        // is -32768 as a signed value.
        for (std::uint64_t i = 0; i < values; ++i)
            file.WriteShort(data[i] ^ 0x8000);
    }
    file.Close();
}
