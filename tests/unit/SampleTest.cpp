// Samples: synthesis checked value by value through saved WAVE files, the WAVE bytes of 8-bit
// mono and 16-bit stereo samples, files read back by sox, and Ogg Vorbis loading.
#include <allegro.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "ScriptFixture.h"
#include "sound/Sample.h"

namespace {

class SampleTest : public ScriptFixture {
  protected:
    // Synthesises with the Lua arguments given, saves the sample and returns the file's bytes.
    std::string SaveSynthesis(const std::string& arguments) {
        const std::string path = folder + "tone.wav";
        Ok("Sample.Create(" + arguments + "):SaveToFile('" + path + "')");
        return ReadBytes(path);
    }
    // The sample byte at `index` of a saved 8-bit WAVE file.
    static int At(const std::string& wave, std::size_t index) {
        return static_cast<unsigned char>(wave.at(44 + index));
    }
    static std::uint32_t Field32(const std::string& wave, std::size_t offset) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(wave.at(offset + i));
        return value;
    }
    static int Field16(const std::string& wave, std::size_t offset) {
        return static_cast<unsigned char>(wave.at(offset)) | static_cast<unsigned char>(wave.at(offset + 1))
                                                                 << 8;
    }
    // Rate, channels, length in samples and bits per sample as sox reads them from the file.
    static std::string SoxInfo(const std::string& path) {
        std::string info;
        for (const char* field : {"-r", "-c", "-s", "-b"}) {
            std::string value = Shell(std::string("sox --i ") + field + " '" + path + "' 2>&1");
            while (!value.empty() && value.back() == '\n')
                value.pop_back();
            info += (info.empty() ? "" : " ") + value;
        }
        return info;
    }
    // The output of a shell command.
    static std::string Shell(const std::string& command) {
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe))
                output += buffer;
            pclose(pipe);
        }
        return output;
    }
};

TEST_F(SampleTest, EightBitMonoFileIsByteForByte) {
    // A ramp of four samples: x = n / 4, values 10 + 4x.
    const std::string wave = SaveSynthesis("4, 4, 1, SampleWave.Square, 10, 4, {1}");
    EXPECT_EQ(wave, std::string("RIFF") + Hex("28000000") + "WAVEfmt " +
                        Hex("10000000 0100 0100 04000000 04000000 0100 0800") + "data" +
                        Hex("04000000 0A0B0C0D"));
}

TEST_F(SampleTest, SixteenBitStereoFileFlipsTheTopBit) {
    SAMPLE* sound = create_sample(16, 1, 22050, 2);
    ASSERT_NE(sound, nullptr);
    const std::uint16_t values[] = {0x8000, 0x0000, 0xffff, 0x1234};
    std::copy(std::begin(values), std::end(values), static_cast<std::uint16_t*>(sound->data));
    const Sample sample(sound);
    sample.SaveToFile(folder + "stereo.wav");
    // 22050 Hz is 0x5622; bytes per second 88200 is 0x15888; 2 x 2 values of 2 bytes.
    EXPECT_EQ(ReadBytes(folder + "stereo.wav"), std::string("RIFF") + Hex("2C000000") + "WAVEfmt " +
                                                    Hex("10000000 0100 0200 22560000 88580100 0400 1000") +
                                                    "data" + Hex("08000000 0000 0080 FF7F 3492"));
}

TEST_F(SampleTest, SineSegmentsStartAtPhaseZero) {
    // Sample n of a segment is the low byte of trunc(sin(2 pi n / 8000 f) x 127 + 128).
    const std::string one = SaveSynthesis("8000, 8000, 1, SampleWave.Sine, 128, 127, {440}");
    ASSERT_EQ(one.size(), 44u + 8000);
    EXPECT_EQ(Field32(one, 4), 36u + 8000);
    EXPECT_EQ(At(one, 0), 128);
    EXPECT_EQ(At(one, 1), 171); // sin(0.3456) x 127 + 128 = 171.02
    EXPECT_EQ(At(one, 5), 253); // 253.44
    EXPECT_EQ(At(one, 10), 88); // 88.75
    EXPECT_EQ(At(one, 3999), 84);

    const std::string two = SaveSynthesis("8000, 8000, 1, SampleWave.Sine, 128, 127, {440, 880}");
    EXPECT_EQ(At(two, 3999), 84);  // still the first segment
    EXPECT_EQ(At(two, 4000), 128); // the second starts again at phase 0
    EXPECT_EQ(At(two, 4001), 208); // sin(2 pi 0.11) x 127 + 128 = 208.95
    EXPECT_EQ(At(two, 4002), 252); // 252.75
}

TEST_F(SampleTest, WavesRampsAndWraps) {
    const std::string triangle = SaveSynthesis("8000, 8000, 1, SampleWave.Triangle, 128, 10, {440}");
    EXPECT_EQ(At(triangle, 1), 131); // asin(sin(0.3456)) = 0.3456
    EXPECT_EQ(At(triangle, 5), 142); // asin(sin(1.7279)) = pi - 1.7279 = 1.4137
    const std::string ramp = SaveSynthesis("8000, 8000, 1, SampleWave.Square, 0, 100, {440}");
    EXPECT_EQ(At(ramp, 10), 55);  // x = 0.55
    EXPECT_EQ(At(ramp, 100), 38); // x = 5.5: 550 wraps to 38
    const std::string below = SaveSynthesis("8000, 8000, 1, SampleWave.Sine, 0, 100, {440}");
    EXPECT_EQ(At(below, 10), 226); // -30.9 truncates to -30, stored as 226
}

TEST_F(SampleTest, OffsetAndAmplitudeUseTheirLowByte) {
    // Offset 300 acts as 44; amplitude 256 acts as 0, so every sample is the offset.
    const std::string wave = SaveSynthesis("8000, 8000, 1, SampleWave.Sine, 300, 256, {440}");
    EXPECT_EQ(wave.substr(44), std::string(8000, '\x2c'));
}

TEST_F(SampleTest, SegmentTailAndShortBuffers) {
    // Three segments of 8000 / 3 = 2666 samples: the last two samples are never reached.
    const std::string three = SaveSynthesis("8000, 8000, 1, SampleWave.Sine, 128, 127, {100, 200, 300}");
    EXPECT_EQ(At(three, 2666), 128);
    EXPECT_EQ(At(three, 5332), 128);
    EXPECT_EQ(At(three, 5333), 157); // 300 Hz, n = 1
    EXPECT_EQ(At(three, 7997), 79);  // 300 Hz, n = 2665
    EXPECT_EQ(At(three, 7998), 0);
    EXPECT_EQ(At(three, 7999), 0);
    // Rate x duration beyond the buffer: the buffer is filled and nothing more is written.
    const std::string shortBuffer = SaveSynthesis("8000, 100, 3, SampleWave.Sine, 128, 127, {440, 880}");
    ASSERT_EQ(shortBuffer.size(), 144u);
    EXPECT_EQ(At(shortBuffer, 1), 171);
    EXPECT_EQ(At(shortBuffer, 99), At(SaveSynthesis("8000, 8000, 1, SampleWave.Sine, 128, 127, {440}"), 99));
    // No segments: all zero, whatever the wave.
    EXPECT_EQ(SaveSynthesis("8000, 16, 1, 3, 128, 127, {}").substr(44), std::string(16, '\0'));
}

#ifndef _WIN32
TEST_F(SampleTest, SoxReadsTheSavedFiles) {
    SaveSynthesis("11025, 5000, 1, SampleWave.Sine, 128, 100, {440}");
    EXPECT_EQ(SoxInfo(folder + "tone.wav"), "11025 1 5000 8");

    SAMPLE* sound = create_sample(16, 1, 44100, 300);
    ASSERT_NE(sound, nullptr);
    Sample(sound).SaveToFile(folder + "stereo.wav");
    EXPECT_EQ(SoxInfo(folder + "stereo.wav"), "44100 2 300 16");
}
#endif

TEST_F(SampleTest, OggVorbisFilesLoad) {
    const std::string ogg = folder + "tone.ogg";
    ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 '" + ogg + "' synth 0.5 sine 440 2>/dev/null").c_str()), 0);
    Ok("Sample.Create('" + ogg + "'):SaveToFile('" + folder + "ogg.wav')");
    const std::string wave = ReadBytes(folder + "ogg.wav");
    ASSERT_GE(wave.size(), 44u);
    EXPECT_EQ(Field16(wave, 22), 1);          // mono
    EXPECT_EQ(Field32(wave, 24), 22050u);     // rate
    EXPECT_EQ(Field16(wave, 34), 16);         // 16 bits
    EXPECT_EQ(Field32(wave, 40), 11025u * 2); // half a second of samples
}

#ifndef _WIN32
TEST_F(SampleTest, FailedSaveIsAScriptErrorAndKeepsTheOldFile) {
    const std::string path = folder + "kept.wav";
    WriteBytes(path, "old bytes");
    // Files may grow to 20 bytes only: the 54-byte file cannot be written.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{20, limit.rlim_max};
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string message =
        Error("Sample.Create(8000, 10, 1, SampleWave.Sine, 128, 1, {1}):SaveToFile('" + path + "')");
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(message, "test:1: " + path + " couldn't be written.\nOut of disk space? Invalid permissions?");
    EXPECT_EQ(ReadBytes(path), "old bytes");
}
#endif

} // namespace
