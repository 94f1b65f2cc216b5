/*
 * Recognises an image from its bytes, runs the matching decoder and supplies the steps decoders
 * share. LoadImage and LoadSound read a file, hand its bytes to DecodeImage or DecodeSound, and
 * turn the reason or the note that comes back into a report line. A decoder calls StartImage
 * before it writes pixels; a paletted one then fills the indices and ends with ExpandPalette. The
 * reporter is one object for the whole process.
 */
#include "media/Media.h"

#include <cstring>
#include <utility>

#include "core/RegularFile.h"
#include "media/Decoders.h"

namespace media {

namespace {

// Being local, the static is built on the first call, so SetReporter works even during start-up of
// other globals.
Reporter& CurrentReporter() {
    static Reporter reporter;
    return reporter;
}

void Report(const std::string& path, const std::string& what, ReportKind kind) {
    // Calling an empty std::function throws, so without a reporter the line is dropped.
    if (CurrentReporter()) CurrentReporter()(path + ": " + what, kind);
}

bool StartsWith(Bytes bytes, const char* magic, std::size_t at = 0) {
    const std::size_t length = std::strlen(magic);
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, magic, length) == 0;
}

// A TGA file has no signature: its header must name a known image type, colour map type and
// depth, and a size.
bool LooksLikeTga(Bytes b) {
    if (b.size() < 18) return false;
    const unsigned mapType = b[1], type = b[2], bits = b[16];
    const bool knownType = (type >= 1 && type <= 3) || (type >= 9 && type <= 11);
    const bool knownBits = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
    return mapType <= 1 && knownType && knownBits && Le16(&b[12]) > 0 && Le16(&b[14]) > 0;
}

// DecodePcx relies on these tests: it reads the 128-byte header without checking the size again
// and divides 8 by b[3].
bool LooksLikePcx(Bytes b) {
    return b.size() >= 128 && b[0] == 0x0A && b[1] <= 5 && b[2] <= 1 &&
           (b[3] == 1 || b[3] == 2 || b[3] == 4 || b[3] == 8);
}

} // namespace

// The span and the pointer are exchanged, not just moved: moving them only copies, and `other`
// would still point at pixels this image now owns.
Image& Image::operator=(Image&& other) noexcept {
    width = std::exchange(other.width, 0);
    height = std::exchange(other.height, 0);
    rgba = std::exchange(other.rgba, {});
    hasAlpha = std::exchange(other.hasAlpha, false);
    indices = std::move(other.indices);
    palette = std::move(other.palette);
    format = std::exchange(other.format, "");
    note = std::move(other.note);
    own = std::move(other.own);
    place = std::exchange(other.place, nullptr);
    return *this;
}

Reporter SetReporter(Reporter reporter) {
    return std::exchange(CurrentReporter(), std::move(reporter));
}

bool StartImage(Image& image, std::uint64_t width, std::uint64_t height, bool paletted, std::string& why) {
    if (width == 0 || height == 0) {
        why = "the image has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    // Each side is tested before the product, which then stays within 2^52 and cannot wrap.
    if (width > maxPixels || height > maxPixels || width * height > maxPixels) {
        why = "the image is too large (" + std::to_string(width) + " x " + std::to_string(height) +
              "; at most " + std::to_string(maxPixels) + " pixels)";
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    const std::size_t pixels = width * height;
    // Three cases fall back to the image's own memory: no place set, an empty function, or a place
    // that returns null.
    std::uint8_t* placed = image.place && *image.place ? (*image.place)(image.width, image.height) : nullptr;
    if (placed) {
        image.rgba = {placed, pixels * 4};
    } else {
        image.own.resize(pixels * 4);
        // Taken after the resize, which may move the buffer.
        image.rgba = image.own;
    }
    if (paletted) image.indices.resize(pixels);
    return true;
}

// Writes four bytes for each index, so `indices` must hold exactly one per pixel of `rgba`. With a
// 64-byte palette there are 16 entries, and index 16 is already past them.
void ExpandPalette(Image& image) {
    const std::size_t entries = image.palette.size() / 4;
    std::uint8_t* out = image.rgba.data();
    for (const std::uint8_t index : image.indices) {
        if (index < entries) {
            std::memcpy(out, &image.palette[index * 4], 4);
            if (out[3] != 255) image.hasAlpha = true;
        } else {
            out[0] = out[1] = out[2] = 0;
            out[3] = 255;
        }
        out += 4;
    }
}

// Looks at bytes 3, 7, 11 and so on; a single alpha of 1 is enough to leave the image as it is.
void OpaqueWhenAlphaUnused(Image& image) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 0) return;
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    image.hasAlpha = false;
}

const char* ImageFormatOf(Bytes b) {
    if (StartsWith(b, "\x89PNG\r\n\x1a\n")) return "PNG";
    if (StartsWith(b, "\xFF\xD8\xFF")) return "JPEG";
    if (StartsWith(b, "BM")) return "BMP";
    if (StartsWith(b, "FORM") && (StartsWith(b, "ILBM", 8) || StartsWith(b, "PBM ", 8))) return "LBM";
    // The tests without a real signature come last. A header starting 0A 00 01 can pass both, and
    // PCX then wins.
    if (LooksLikePcx(b)) return "PCX";
    if (LooksLikeTga(b)) return "TGA";
    return "";
}

bool DecodeImage(Bytes b, Image& image, std::string& why, const Place& place) {
    using Decoder = bool (*)(Bytes, Image&, std::string&);
    static const std::pair<const char*, Decoder> decoders[] = {{"PNG", DecodePng}, {"JPEG", DecodeJpeg},
                                                               {"BMP", DecodeBmp}, {"LBM", DecodeLbm},
                                                               {"PCX", DecodePcx}, {"TGA", DecodeTga}};
    // Decoders set `hasAlpha` and `note` only when they apply, so values from an earlier image
    // must go first.
    image = Image{};
    const std::string format = ImageFormatOf(b);
    for (const auto& [name, decode] : decoders) {
        if (format != name) continue;
        // `place` may be a temporary that lives only for this call, so the pointer is cleared
        // before either outcome returns.
        image.place = &place;
        const bool decoded = decode(b, image, why);
        image.place = nullptr;
        if (!decoded) image = Image{};
        return decoded;
    }
    why = b.empty() ? "the file is empty" : "not an image format we read (PNG, JPEG, BMP, TGA, PCX, LBM)";
    return false;
}

bool LoadImage(const std::string& path, Image& image, const Place& place) {
    core::Buffer bytes;
    std::string why;
    if (!core::ReadRegularFile(path, maxFileBytes, bytes, why)) {
        Report(path, why, ReportKind::Refused);
        return false;
    }
    if (!DecodeImage(bytes, image, why, place)) {
        Report(path, why, ReportKind::Refused);
        return false;
    }
    if (!image.note.empty()) Report(path, image.note, ReportKind::Converted);
    return true;
}

bool LoadSound(const std::string& path, Sound& sound) {
    core::Buffer bytes;
    std::string why;
    if (!core::ReadRegularFile(path, maxFileBytes, bytes, why)) {
        Report(path, why, ReportKind::Refused);
        return false;
    }
    if (!DecodeSound(bytes, sound, why)) {
        Report(path, why, ReportKind::Refused);
        return false;
    }
    if (!sound.note.empty()) Report(path, sound.note, ReportKind::Converted);
    return true;
}

void ReportFile(const std::string& path, const std::string& what, ReportKind kind) {
    Report(path, what, kind);
}

} // namespace media
