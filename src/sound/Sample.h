// A digital sound: loaded from a sound file or synthesised as a run of tone segments, played
// through the library's voices and saved as a RIFF WAVE file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Lifeline.h"

struct SAMPLE;

// The same numbers as the script enumeration SampleWave.
enum class SampleWave { Square = 0, Sine = 1, Triangle = 2 };

// What a synthesised sample is made of: `frequencies.size()` equal segments spread over
// rate x duration samples of an 8-bit mono buffer of `length` samples.
struct ToneSequence {
    std::int64_t rate = 0;      // samples per second, also the playback frequency
    std::int64_t length = 0;    // the buffer, in samples
    std::int64_t duration = 0;  // whole seconds
    std::int64_t wave = 0;      // a SampleWave value; checked when the first sample is computed
    std::int64_t offset = 0;    // only the low 8 bits count
    std::int64_t amplitude = 0; // only the low 8 bits count
    std::vector<double> frequencies;
};

// Writes the tone sequence into `buffer` (which keeps its size; positions past its end are not
// written, positions no segment reaches keep their value). Throws std::invalid_argument
// ("invalid enumeration value") for an unknown wave once a sample is to be computed.
void SynthesizeTones(const ToneSequence& tones, std::vector<std::uint8_t>& buffer);

class Sample {
  public:
    // The library keeps a voice's frequency in 19.12 fixed point in an int: faster ones wrap.
    static constexpr std::int64_t maxRate = (1 << 19) - 1;
    // The longest synthesised buffer: over three minutes at 44,100 samples a second.
    static constexpr std::int64_t maxLength = 1 << 23;

    // Loads a sound file (WAV of every common kind, Ogg Vorbis, Opus, FLAC, AIFF, VOC), recognised
    // by its bytes. Null when it cannot be read; the media layer has reported why.
    static std::unique_ptr<Sample> Load(const std::string& path);
    // A new 8-bit mono sample holding the tone sequence. Throws Exception("Couldn't allocate
    // sample.", ...) for a rate or length out of range or when the library has no memory.
    static std::unique_ptr<Sample> Synthesize(const ToneSequence& tones);
    // Takes `sound` over.
    explicit Sample(SAMPLE* sound);
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;
    ~Sample();

    // The library's scales: volume and pan 0 to 255, frequency 1000 for the recorded pitch.
    // Out-of-range values are clamped. Returns the voice, negative when none was free.
    int Play(int volume, int pan, int frequency, bool loop) const;
    void Adjust(int volume, int pan, int frequency, bool loop) const;
    void Stop() const;

    // Writes a RIFF WAVE file through the replacing data file stream: the old file stays as it
    // was when anything fails (the stream's Exception).
    void SaveToFile(const std::string& path) const;

    const SAMPLE* Sound() const { return sound; }

    Lifeline lifeline;

  private:
    // The frequency argument the library can take for this sample without wrapping.
    int ClampFrequency(int frequency) const;

    SAMPLE* sound;
    bool borrowedSound = false;
};
