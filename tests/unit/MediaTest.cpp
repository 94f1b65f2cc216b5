// Images and sounds decode exactly: fixtures made at test time by ImageMagick, sox, Pillow and a
// few lines of Python (tests/media/make_fixtures.py), each compared pixel by pixel or sample by
// sample with its reference decode. Damaged files are refused with the scripts' usual errors and
// one line saying why; no cut or overwritten file can crash a decoder.
#include <allegro.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Environment.h"
#include "MediaFixtures.h"
#include "ScriptFixture.h"
#include "graphics/Bitmap.h"
#include "graphics/ImageSurface.h"
#include "media/Media.h"

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#define TOVIK_FILL_ALLOCATIONS 1 // the C library can fill every allocation with a chosen byte
#endif

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadBytes(path));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

TEST(Media, ImagesOfEveryFormatMatchTheirReferenceDecode) {
    StartLibraryHeadless(); // at 32 bits
    const std::string dir = Fixtures();
    // The player's environment changes nothing: no gamma is applied, whatever it says.
    SetEnvironment("SCREEN_GAMMA", "not a number");
    const auto cases = Lines(dir + "images.txt");
    ASSERT_FALSE(cases.empty());
    for (const std::string& line : cases) {
        std::istringstream fields(line);
        std::string name;
        int tolerance = 0;
        fields >> name >> tolerance;
        SCOPED_TRACE(name);
        const std::string expected = ReadBytes(dir + name + ".rgba");
        media::Image image;
        ASSERT_TRUE(media::LoadImage(dir + name, image));
        ASSERT_EQ(image.width, static_cast<int>(Le32(expected, 0)));
        ASSERT_EQ(image.height, static_cast<int>(Le32(expected, 4)));
        ASSERT_EQ(image.rgba.size() + 8, expected.size());
        int worst = 0;
        std::size_t worstAt = 0;
        for (std::size_t i = 0; i < image.rgba.size(); ++i) {
            const int d = std::abs(image.rgba[i] - static_cast<unsigned char>(expected[8 + i]));
            if (d > worst) worst = d, worstAt = i;
        }
        EXPECT_LE(worst, tolerance) << "pixel " << worstAt / 4 << " channel " << worstAt % 4 << ": "
                                    << int(image.rgba[worstAt]) << " for "
                                    << int(static_cast<unsigned char>(expected[8 + worstAt]));
        // Marked as having alpha exactly when some pixel is not opaque: a colour key counts, an
        // alpha channel that is zero throughout (no transparency meant) does not.
        bool translucent = false;
        for (std::size_t i = 8 + 3; i < expected.size(); i += 4)
            translucent = translucent || static_cast<unsigned char>(expected[i]) != 255;
        EXPECT_EQ(image.hasAlpha, translucent);

        // The bitmap a script gets, decoded straight into its rows, holds the same pixels; alpha
        // stays 0 in opaque images, as in the library's own colours, and fully transparent pixels
        // are the mask colour.
        BITMAP* surface = graphics::LoadSurface(dir + name, false, false, true);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(bitmap_color_depth(surface), 32);
        ASSERT_EQ(surface->w, image.width);
        ASSERT_EQ(surface->h, image.height);
        int wrong = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
                const int pixel = getpixel(surface, x, y);
                const int alpha = image.hasAlpha ? p[3] : 0;
                if (image.hasAlpha && alpha == 0) {
                    wrong += pixel != MASK_COLOR_32;
                    continue;
                }
                if (getr32(pixel) != p[0] || getg32(pixel) != p[1] || getb32(pixel) != p[2] ||
                    geta32(pixel) != alpha)
                    ++wrong;
            }
        destroy_bitmap(surface);
        EXPECT_EQ(wrong, 0);
    }
    SetEnvironment("SCREEN_GAMMA", nullptr);
}

TEST(Media, SoundsOfEveryKindMatchTheirReferenceDecode) {
    const std::string dir = Fixtures();
    const auto cases = Lines(dir + "sounds.txt");
    ASSERT_FALSE(cases.empty());
    for (const std::string& line : cases) {
        std::istringstream fields(line);
        std::string name;
        int bits = 0, channels = 0, rate = 0, tolerance = 0;
        fields >> name >> bits >> channels >> rate >> tolerance;
        SCOPED_TRACE(name);
        const std::string expected = ReadBytes(dir + name + ".pcm");
        media::Sound sound;
        ASSERT_TRUE(media::LoadSound(dir + name, sound));
        ASSERT_EQ(sound.bits, bits);
        ASSERT_EQ(sound.channels, channels);
        EXPECT_EQ(sound.rate, rate);
        const std::size_t values = expected.size() / (bits / 8);
        ASSERT_EQ(sound.frames * channels, values);
        int worst = 0;
        for (std::size_t i = 0; i < values; ++i) {
            const int want = bits == 8 ? static_cast<unsigned char>(expected[i])
                                       : static_cast<unsigned char>(expected[2 * i]) |
                                             static_cast<unsigned char>(expected[2 * i + 1]) << 8;
            const int got = bits == 8 ? sound.data8[i] : sound.data16[i];
            worst = std::max(worst, std::abs(got - want));
        }
        EXPECT_LE(worst, tolerance);
    }
}

// A decoded image becomes a bitmap at every colour depth exactly as the library converts a 32-bit
// bitmap of it (its colour mapping at 8 bits, its mask colour kept at every depth), in a picture
// wide and tall enough to be converted in several strips.
TEST(Media, ImagesBecomeBitmapsAsTheLibraryConvertsThem) {
    StartLibraryHeadless();
    media::Image image;
    image.width = 301;
    image.height = 251;
    image.own.resize(std::size_t(image.width) * image.height * 4);
    image.rgba = image.own;
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        seed = seed * 1664525 + 1013904223;
        for (int c = 0; c < 4; ++c)
            image.rgba[i + c] = static_cast<std::uint8_t>(seed >> (8 * c));
        if (i % 28 == 0) image.rgba[i] = 255, image.rgba[i + 1] = 0, image.rgba[i + 2] = 255; // mask
    }
    const struct {
        int depth;
        bool hasAlpha, alphaAt32Bits;
    } cases[] = {{8, false, false},  {15, false, false}, {16, false, false}, {24, false, false},
                 {32, false, false}, {32, true, false},  {16, true, false},  {16, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.depth << " bits, alpha " << c.hasAlpha << ", at 32 " << c.alphaAt32Bits);
        set_color_depth(c.depth);
        image.hasAlpha = c.hasAlpha;
        BITMAP* full = create_bitmap_ex(32, image.width, image.height);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const std::uint8_t* p = &image.rgba[(std::size_t(y) * image.width + x) * 4];
                putpixel(full, x, y,
                         c.hasAlpha ? makeacol32(p[0], p[1], p[2], p[3]) : makecol32(p[0], p[1], p[2]));
            }
        BITMAP* expected = full;
        if (c.depth != 32 && !(c.alphaAt32Bits && c.hasAlpha)) {
            expected = create_bitmap(image.width, image.height);
            blit(full, expected, 0, 0, 0, 0, image.width, image.height);
        }
        BITMAP* made = graphics::MakeSurface(image, c.alphaAt32Bits, false);
        set_color_depth(32);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(bitmap_color_depth(made), bitmap_color_depth(expected));
        int wrong = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                wrong += getpixel(made, x, y) != getpixel(expected, x, y);
        EXPECT_EQ(wrong, 0);
        destroy_bitmap(made);
        if (expected != full) destroy_bitmap(expected);
        destroy_bitmap(full);
    }
}

// Every decoder, for a small file of its format cut at every byte and with bytes overwritten by
// extreme values: a clean refusal or a picture or sound, never a crash (the sanitizer build
// makes any stray read or write fatal).
TEST(Media, CutAndOverwrittenFilesAreRefusedOrDecodedCleanly) {
    const std::string dir = Fixtures();
    const char* images[] = {"rgba8.png",        "paletted2.png",  "interlaced.png",
                            "progressive.JPEG", "cmyk.jpg",       "v5-alpha.bmp",
                            "rle4.bmp",         "rle8.bmp",       "bitfields565-table.bmp",
                            "os2.bmp",          "rle32.tga",      "mapped.tga",
                            "paletted8.pcx",    "rgb24.pcx",      "planes4.lbm",
                            "chunky.lbm",       "deep24.lbm",     "rle8-moves.bmp",
                            "rle4-moves.bmp",   "rle-mapped.tga", "planes4.pcx",
                            "masked4.lbm"};
    const char* sounds[] = {"pcm8-mono.wav", "pcm24.wav",   "float32.wav", "ulaw.wav",
                            "vorbis.oga",    "chained.oga", "flac16.flac", "pcm8-signed.aiff"};
    const unsigned char extremes[] = {0x00, 0xFF, 0x7F, 0x80};
    std::size_t decoded = 0, refused = 0;
    const auto tryAll = [&](const std::string& file, auto decode) {
        const std::string original = ReadBytes(dir + file);
        ASSERT_FALSE(original.empty()) << file;
        std::vector<std::uint8_t> bytes(original.begin(), original.end());
        const auto attempt = [&](std::span<const std::uint8_t> b) { (decode(b) ? decoded : refused)++; };
        // At every byte of the headers, then at every 16th.
        const auto next = [](std::size_t at) { return at + (at < 512 ? 1 : 16); };
        for (std::size_t cut = 0; cut < bytes.size(); cut = next(cut))
            attempt(std::span(bytes.data(), cut));
        for (std::size_t at = 0; at < bytes.size(); at = next(at)) {
            const std::uint8_t kept = bytes[at];
            for (const unsigned char value : extremes) {
                bytes[at] = value;
                attempt(bytes);
            }
            bytes[at] = kept;
        }
    };
    // Pixel and sample memory is not cleared before the decoders write it: what a decoder makes
    // of a file must not depend on what that memory held. Where the C library can, every
    // allocation is filled with one byte, then with another, and the two decodes must agree.
    const auto filled = [](int fill, auto decode) {
#ifdef TOVIK_FILL_ALLOCATIONS
        mallopt(M_PERTURB, fill);
#else
        (void)fill;
#endif
        const bool ok = decode();
#ifdef TOVIK_FILL_ALLOCATIONS
        mallopt(M_PERTURB, 0);
#endif
        return ok;
    };
    for (const char* file : images)
        tryAll(file, [&](std::span<const std::uint8_t> b) {
            media::Image image;
            std::string why;
            const bool ok = filled(0x55, [&] { return media::DecodeImage(b, image, why); });
            EXPECT_TRUE(ok ? image.rgba.size() == std::size_t(image.width) * image.height * 4 : !why.empty());
#ifdef TOVIK_FILL_ALLOCATIONS
            media::Image again;
            std::string whyAgain;
            EXPECT_EQ(filled(0xAA, [&] { return media::DecodeImage(b, again, whyAgain); }), ok);
            EXPECT_EQ(whyAgain, why);
            EXPECT_TRUE(std::ranges::equal(again.rgba, image.rgba));
            EXPECT_TRUE(std::ranges::equal(again.indices, image.indices));
#endif
            return ok;
        });
    for (const char* file : sounds)
        tryAll(file, [&](std::span<const std::uint8_t> b) {
            media::Sound sound;
            std::string why;
            const bool ok = filled(0x55, [&] { return media::DecodeSound(b, sound, why); });
            EXPECT_TRUE(ok ? sound.frames * sound.channels == sound.data8.size() + sound.data16.size()
                           : !why.empty());
#ifdef TOVIK_FILL_ALLOCATIONS
            media::Sound again;
            std::string whyAgain;
            EXPECT_EQ(filled(0xAA, [&] { return media::DecodeSound(b, again, whyAgain); }), ok);
            EXPECT_EQ(whyAgain, why);
            EXPECT_TRUE(std::ranges::equal(again.data8, sound.data8));
            EXPECT_TRUE(std::ranges::equal(again.data16, sound.data16));
#endif
            return ok;
        });
    EXPECT_GT(decoded, 0u);
    EXPECT_GT(refused, 0u);
}

class MediaScripts : public ScriptFixture {};

// What scripts see: the format is known by the bytes, whatever the name; paletted images keep
// their full 8-bit colours; a PNG image works as a font; a refused file gives the script error
// its class always gave, and one line naming the file and the reason goes to the debug log.
TEST_F(MediaScripts, FilesLoadByTheirBytesAndRefusalsSayWhy) {
    const std::string dir = Fixtures();
    for (const auto& [from, to] :
         {std::pair{"rgb8-gamma.png", "PICTURE.JPG"}, std::pair{"v5.bmp", "noextension"},
          std::pair{"vorbis.oga", "music.wav"}}) {
        std::filesystem::copy_file(dir + from, folder + to);
    }
    EXPECT_EQ(Eval("Bitmap.Create('" + folder + "PICTURE.JPG').Width"), "13");
    EXPECT_EQ(Eval("Bitmap.Create('" + folder + "noextension').Height"), "7");
    Ok("Sample.Create('" + folder + "music.wav')");

    // Colour 10 of the palette is (130, 66, 200): 130 and 66 have low bits a 6-bit palette loses.
    Bitmap paletted(dir + "paletted8.pcx");
    const auto rgb = [&](int x, int y) {
        const int pixel = getpixel(paletted.Surface(), x, y);
        return getr32(pixel) << 16 | getg32(pixel) << 8 | getb32(pixel);
    };
    EXPECT_EQ(rgb(0, 2), 130 << 16 | 66 << 8 | 200); // index (0 * 3 + 2 * 5) % 16 = 10

    // The default font's image saved as a paletted PNG is the same font.
    ASSERT_EQ(std::system(("'" TOVIK_PYTHON "' -c \"import sys; from PIL import Image; "
                           "Image.open(sys.argv[1]).save(sys.argv[2])\" '" +
                           std::string(TOVIK_FONT_PCX) + "' '" + folder + "font.png'")
                              .c_str()),
              0);
    EXPECT_EQ(Eval("Font.Create('" + folder + "font.png').Height"), "8");
    EXPECT_EQ(Eval("Font.Create('" + folder + "font.png'):Measure('ab')"), "16");

    std::string png = ReadBytes(dir + "rgba8.png");
    std::string bmp = ReadBytes(dir + "top-down24.bmp");
    std::string wav = ReadBytes(dir + "pcm16-stereo.wav");
    struct Case {
        const char* file;
        std::string bytes;
        const char* reason;
    };
    std::string unknownCompression = bmp;
    unknownCompression[30] = 9;
    // Run-length data can say much in few bytes: the size alone refuses this one.
    std::string hugeRunLength = bmp;
    hugeRunLength.replace(18, 8, std::string("\xFF\xFF\0\0\xFF\xFF\0\0", 8));
    hugeRunLength[28] = 8;
    hugeRunLength[30] = 1;
    std::string threeChannels = wav;
    threeChannels[22] = 3;
    const std::vector<Case> cases = {
        {"empty.png", "", "the file is empty"},
        {"text.bmp", "hello, world", "not an image format we read"},
        {"cut.png", png.substr(0, png.size() - 30), "PNG: "},
        {"squeezed.bmp", unknownCompression, "BMP: compression 9 at 24 bits a pixel with a 40-byte header"},
        {"short.bmp", bmp.substr(0, bmp.size() - 5), "BMP: the pixels end early"},
        {"huge.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF\x18\0", 18) + "abc",
         "TGA: the pixels end early"},
        {"huge.bmp", hugeRunLength, "the image is too large (65535 x 65535"},
        {"cut.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), "JPEG: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder + c.file;
        WriteBytes(path, c.bytes);
        EXPECT_EQ(Error("Bitmap.Create('" + path + "')"),
                  "test:1: Couldn't load bitmap: " + path + " (Out of memory? Invalid filename?)");
        EXPECT_EQ(Error("Font.Create('" + path + "')"),
                  "test:1: " + path + " could not be loaded. (Out of memory or file doesn't exist?)");
        EXPECT_NE(LogText("Debug").find(path + ": " + c.reason), std::string::npos) << LogText("Debug");
    }
    for (const auto& [file, bytes, reason] :
         {std::tuple{"three.wav", threeChannels, "3 channels"},
          std::tuple{"text.wav", std::string("RIFF"), "not a sound"},
          std::tuple{"rates.oga", ReadBytes(dir + "chained-rates.oga"),
                     "Ogg: a later stream has other channels or another rate than the first"},
          std::tuple{"channels.oga", ReadBytes(dir + "chained-channels.oga"),
                     "Ogg: a later stream has other channels or another rate than the first"}}) {
        const std::string path = folder + file;
        WriteBytes(path, bytes);
        EXPECT_EQ(Error("Sample.Create('" + path + "')"), "test:1: file couldn't be found or something");
        EXPECT_NE(LogText("Debug").find(path + ": "), std::string::npos) << file;
        EXPECT_NE(LogText("Debug").find(reason), std::string::npos) << file;
    }
    EXPECT_EQ(Error("Bitmap.Create('" + folder + "')"),
              "test:1: Couldn't load bitmap: " + folder + " (Out of memory? Invalid filename?)");
    EXPECT_NE(LogText("Debug").find(folder + ": not a regular file"), std::string::npos);
    // Converted files load, and say what was converted in the debug log only; a refusal is on
    // the terminal too.
    testing::internal::CaptureStdout();
    Ok("Sample.Create('" + dir + "pcm24.wav')");
    Error("Sample.Create('" + folder + "text.wav')");
    const std::string terminal = testing::internal::GetCapturedStdout();
    EXPECT_NE(LogText("Debug").find(dir + "pcm24.wav: 24-bit PCM converted to 16-bit"), std::string::npos);
    EXPECT_EQ(terminal.find("converted"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.rfind(folder + "text.wav: ", 0), 0u) << terminal;
    EXPECT_EQ(std::count(terminal.begin(), terminal.end(), '\n'), 1) << terminal;
}

} // namespace
