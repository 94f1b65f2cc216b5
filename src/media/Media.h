// The media layer: image and sound files read once (regular files only, within a size cap),
// recognised by their bytes rather than their names, and decoded into plain pixel or sample
// buffers that the graphics and sound subsystems turn into the library's bitmaps and samples.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/Buffer.h"

namespace media {

using Bytes = std::span<const std::uint8_t>;

// The largest file read and the most pixels an image may have (8192 x 8192).
constexpr std::size_t maxFileBytes = std::size_t{256} << 20;
constexpr std::uint64_t maxPixels = std::uint64_t{1} << 26;
// The most decoded sound data kept, in bytes.
constexpr std::uint64_t maxSoundBytes = std::uint64_t{256} << 20;
// The fastest sample rate the mixer can play without wrapping its 19.12 fixed point step.
constexpr int maxSoundRate = (1 << 19) - 1;

// Where a caller wants an image's pixels: memory for width x height pixels of four bytes that
// outlives the image (a library bitmap's rows), or null for the image to keep them itself.
using Place = std::function<std::uint8_t*(int width, int height)>;

struct Image {
    int width = 0, height = 0;
    // Four bytes a pixel, red, green, blue, alpha, rows from the top, in the image's own memory or
    // where the caller's Place put them. Alpha is 255 where the file has none.
    std::span<std::uint8_t> rgba;
    // Whether the file carries transparency (an alpha channel or transparent colours).
    bool hasAlpha = false;
    // For paletted images, one palette index a pixel and the palette (red, green, blue, alpha for
    // each of at most 256 entries) the pixels came from; empty otherwise.
    core::Buffer indices;
    std::vector<std::uint8_t> palette;
    const char* format = "";
    // What was converted on the way (16-bit channels rounded, ...); empty when nothing was.
    std::string note;

    // The pixels when no place was given for them. Every decoder writes each of their bytes (or
    // fails): they are not cleared first.
    core::Buffer own;
    // The caller's place while a decoder runs.
    const Place* place = nullptr;

    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    // The pixels move with the image (a moved buffer keeps its memory).
    Image(Image&& other) noexcept { *this = std::move(other); }
    Image& operator=(Image&& other) noexcept;
};

struct Sound {
    int bits = 16;    // 8: unsigned bytes, 128 the zero line; 16: unsigned, 32768 the zero line
    int channels = 1; // 1 or 2, interleaved left, right
    int rate = 0;     // frames a second
    std::size_t frames = 0;
    // Written in full by the decoders as they grow (not cleared first).
    std::vector<std::uint8_t, core::UninitialisedAllocator<std::uint8_t>> data8;
    std::vector<std::uint16_t, core::UninitialisedAllocator<std::uint16_t>> data16;
    const char* format = "";
    std::string note;
};

// The image format the bytes are in, by their signature ("PNG", "JPEG", "BMP", "LBM", "PCX",
// "TGA"), or "" for none of them.
const char* ImageFormatOf(Bytes bytes);

// Decode bytes already in memory. On failure they return false with the reason in `why`. An
// image's pixels go where `place` says once its size is known (what it placed stays the caller's
// to free, whether the decode succeeds or not).
bool DecodeImage(Bytes bytes, Image& image, std::string& why, const Place& place = {});
bool DecodeSound(Bytes bytes, Sound& sound, std::string& why);

// Read and decode a file. A refused file, and one decoded with a conversion, is reported as one
// line "<path>: <reason>" through the reporter.
bool LoadImage(const std::string& path, Image& image, const Place& place = {});
bool LoadSound(const std::string& path, Sound& sound);

// What a report line tells: a file refused, one loaded with a conversion, or something noted about
// a file in use, such as a character a font lacks (ordinary files convert every run and games draw
// text every frame, so the engine keeps the last two out of the terminal).
enum class ReportKind { Refused, Converted, Noted };
// Where report lines go (the engine sends them to its debug log, refusals to the terminal too);
// nowhere until set. Returns the previous one.
using Reporter = std::function<void(const std::string& line, ReportKind kind)>;
Reporter SetReporter(Reporter reporter);
// Sends "<path>: <what>" to the reporter, for other loaders that say what they refused or lacked.
void ReportFile(const std::string& path, const std::string& what, ReportKind kind = ReportKind::Refused);

// Writes width x height pixels of three bytes (red, green, blue, rows from the top) as a PNG
// file at `path`, which must not exist yet. On failure returns false with the reason in `why`
// and leaves no file behind.
bool WriteNewPng(const std::string& path, int width, int height, const std::uint8_t* rgb, std::string& why);

} // namespace media
