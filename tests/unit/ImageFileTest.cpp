// Corrupt image headers are refused before the library's loader reads them, with the error of a
// file that cannot be loaded; sound files still load.
#include <allegro.h>
#include <zlib.h>

#include <functional>
#include <vector>

#include "ScriptFixture.h"

namespace {

// Saves small one-colour images with the library, damages a copy of their bytes, writes it to the
// test's folder and has a script load it through Bitmap.Create or Font.Create. The patch helpers
// change single header fields in place, so a damaged copy stays as the library wrote it apart from
// what its case names. Each test ends by loading undamaged files too, so that a check refusing
// everything could not pass.
class ImageFile : public ScriptFixture {
  protected:
    // A 5 x 3 PCX saved by the library: 8-bit with its palette, or 24-bit in three planes.
    std::string SavedPcx(int depth) {
        const std::string path = folder + "image" + std::to_string(depth) + ".pcx";
        // The 24-bit file comes from a 32-bit bitmap: save_pcx writes a palette only for 8-bit
        // bitmaps and three colour planes for deeper ones.
        BITMAP* image = create_bitmap_ex(depth == 8 ? 8 : 32, 5, 3);
        clear_to_color(image, depth == 8 ? 7 : makecol32(1, 2, 3));
        PALETTE palette;
        // Palette components of the library run from 0 to 63, so the index is divided by four: 255
        // becomes 63.
        for (int i = 0; i < 256; ++i)
            palette[i].r = palette[i].g = palette[i].b = i / 4;
        save_pcx(path.c_str(), image, palette);
        destroy_bitmap(image);
        return ReadBytes(path);
    }
};

// Overwrites two bytes, low byte first, as PCX, BMP and TGA store words: 9 becomes 09 00. Both
// positions must already exist, since the string is not grown.
void SetWord(std::string& bytes, std::size_t at, unsigned value) {
    bytes[at] = static_cast<char>(value & 0xff);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

TEST_F(ImageFile, CorruptPcxHeadersFailLikeFilesThatCannotBeLoaded) {
    const std::string eight = SavedPcx(8), deep = SavedPcx(24);
    struct Case {
        const char* name;
        const std::string* source;
        std::function<void(std::string&)> corrupt;
    };
    // The saved image is 5 x 3, so its header holds a right edge of 4 and a bottom edge of 2. A
    // left or top edge of 9 therefore lies beyond the opposite one, and a line length of 4 is one
    // byte short of five pixels. The 769 bytes cut from the end are the 256 palette entries of
    // three bytes and the marker byte before them.
    const std::vector<Case> cases = {
        {"wrong signature", &eight, [](std::string& b) { b[0] = 0; }},
        {"no run-length encoding", &eight, [](std::string& b) { b[2] = 0; }},
        {"four bits a pixel", &eight, [](std::string& b) { b[3] = 4; }},
        {"two planes", &deep, [](std::string& b) { b[65] = 2; }},
        {"right edge before the left", &eight, [](std::string& b) { SetWord(b, 4, 9); }},
        {"bottom edge above the top", &deep, [](std::string& b) { SetWord(b, 6, 9); }},
        {"lines shorter than the image", &eight, [](std::string& b) { SetWord(b, 66, 4); }},
        {"huge image in a small file", &eight,
         [](std::string& b) { SetWord(b, 8, 65535), SetWord(b, 10, 65535); }},
        {"huge lines in a small file", &deep, [](std::string& b) { SetWord(b, 66, 65535); }},
        {"palette cut off", &eight, [](std::string& b) { b.resize(b.size() - 769); }},
        {"header cut off", &eight, [](std::string& b) { b.resize(100); }},
    };
    const std::string path = folder + "bad.pcx";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, since the sources are shared by several cases and loaded
        // intact at the end.
        std::string bytes = *c.source;
        c.corrupt(bytes);
        WriteBytes(path, bytes);
        EXPECT_EQ(Error("Bitmap.Create('" + path + "')"),
                  "test:1: Couldn't load bitmap: " + path + " (Out of memory? Invalid filename?)");
        // Fonts are read from the same file by another route with its own wording, so the refusal
        // is checked there as well.
        EXPECT_EQ(Error("Font.Create('" + path + "')"),
                  "test:1: " + path + " could not be loaded. (Out of memory or file doesn't exist?)");
    }
    for (const std::string* sound : {&eight, &deep}) {
        WriteBytes(path, *sound);
        // Width times ten plus height puts both sizes into one number: 5 * 10 + 3 = 53, while
        // swapped sides would give 35.
        EXPECT_EQ(Eval("Bitmap.Create('" + path + "').Width * 10 + Bitmap.Create('" + path + "').Height"),
                  "53");
    }
    EXPECT_EQ(Eval(std::string("Font.Create('") + TOVIK_FONT_PCX + "').Height"), "8");
}

// A 5 x 3 image saved by the library in the format of `extension` at `depth` bits.
std::string SavedImage(const std::string& folder, const std::string& extension, int depth) {
    // The depth is part of the name, so images of one format saved at two depths do not overwrite
    // each other. save_bitmap picks the writer from the extension.
    const std::string path = folder + "saved" + std::to_string(depth) + extension;
    BITMAP* image = create_bitmap_ex(depth, 5, 3);
    // At 8 bits the fill is a palette index; at other depths the colour has to be packed for that
    // depth.
    clear_to_color(image, depth == 8 ? 7 : makecol_depth(depth, 1, 2, 3));
    PALETTE palette;
    for (int i = 0; i < 256; ++i)
        palette[i].r = palette[i].g = palette[i].b = i / 4;
    save_bitmap(path.c_str(), image, palette);
    destroy_bitmap(image);
    return ReadBytes(path);
}

// Writes the low word first, then the high one: 60000 becomes 60 EA 00 00. Negative numbers are
// passed in two's complement, so 0xfffffffb is a width of -5.
void SetLong(std::string& bytes, std::size_t at, std::uint32_t value) {
    SetWord(bytes, at, value & 0xffff);
    SetWord(bytes, at + 2, value >> 16);
}

TEST_F(ImageFile, CorruptBmpAndTgaHeadersFailLikeFilesThatCannotBeLoaded) {
    const std::string bmp8 = SavedImage(folder, ".bmp", 8), bmp24 = SavedImage(folder, ".bmp", 24);
    const std::string tga8 = SavedImage(folder, ".tga", 8), tga32 = SavedImage(folder, ".tga", 32);
    struct Case {
        const char* name;
        const char* extension;
        const std::string* source;
        std::function<void(std::string&)> corrupt;
    };
    // Sizes follow from the 5 x 3 image. A 24-bit BMP row takes 15 bytes padded to 16, so cutting
    // 10 bytes leaves the last of the three rows incomplete. The oversized palette places the
    // pixels at 54 + 4 * 300 = 1254 and appends 24 bytes, three padded rows of 8, so that only the
    // palette is at fault. The TGA map starts at entry 200 and still states 256 entries, which
    // would end at 456. Thirty bytes of a TGA leave 12 after its 18-byte header, three of fifteen
    // pixels.
    const std::vector<Case> cases = {
        {"BMP: wrong signature", ".bmp", &bmp24, [](std::string& b) { b[0] = 'X'; }},
        {"BMP: unknown information header", ".bmp", &bmp24, [](std::string& b) { SetLong(b, 14, 20); }},
        {"BMP: no width", ".bmp", &bmp24, [](std::string& b) { SetLong(b, 18, 0); }},
        {"BMP: negative width", ".bmp", &bmp24, [](std::string& b) { SetLong(b, 18, 0xfffffffb); }},
        {"BMP: huge image in a small file", ".bmp", &bmp24,
         [](std::string& b) { SetLong(b, 18, 60000), SetLong(b, 22, 60000); }},
        {"BMP: rows cut off", ".bmp", &bmp24, [](std::string& b) { b.resize(b.size() - 10); }},
        {"BMP: seven bits a pixel", ".bmp", &bmp24, [](std::string& b) { SetWord(b, 28, 7); }},
        {"BMP: unknown encoding", ".bmp", &bmp24, [](std::string& b) { SetLong(b, 30, 9); }},
        {"BMP: pixels past the end", ".bmp", &bmp24, [](std::string& b) { SetLong(b, 10, 1000000); }},
        {"BMP: palette larger than 256 entries", ".bmp", &bmp8,
         [](std::string& b) { SetLong(b, 10, 54 + 4 * 300), b.resize(54 + 4 * 300 + 24, '\0'); }},
        {"BMP: header cut off", ".bmp", &bmp24, [](std::string& b) { b.resize(30); }},
        {"TGA: unknown image type", ".tga", &tga32, [](std::string& b) { b[2] = 5; }},
        {"TGA: no height", ".tga", &tga32, [](std::string& b) { SetWord(b, 14, 0); }},
        {"TGA: seven bits a pixel", ".tga", &tga32, [](std::string& b) { b[16] = 7; }},
        {"TGA: colour map past 256 entries", ".tga", &tga8, [](std::string& b) { SetWord(b, 3, 200); }},
        {"TGA: huge image in a small file", ".tga", &tga32,
         [](std::string& b) { SetWord(b, 12, 60000), SetWord(b, 14, 60000); }},
        {"TGA: pixels cut off", ".tga", &tga32, [](std::string& b) { b.resize(30); }},
        {"TGA: header cut off", ".tga", &tga32, [](std::string& b) { b.resize(10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "bad" + c.extension;
        std::string bytes = *c.source;
        c.corrupt(bytes);
        WriteBytes(path, bytes);
        EXPECT_EQ(Error("Bitmap.Create('" + path + "')"),
                  "test:1: Couldn't load bitmap: " + path + " (Out of memory? Invalid filename?)");
    }
    // Both depths of both formats must still load at their true size.
    for (const auto& [source, extension] : {std::pair{&bmp8, ".bmp"}, std::pair{&bmp24, ".bmp"},
                                            std::pair{&tga8, ".tga"}, std::pair{&tga32, ".tga"}}) {
        const std::string path = folder + "good" + extension;
        WriteBytes(path, *source);
        EXPECT_EQ(Eval("Bitmap.Create('" + path + "').Width * 10 + Bitmap.Create('" + path + "').Height"),
                  "53")
            << extension;
    }
}

// PNG chunks are big-endian and end in a CRC of their type and data.
void SetBigLong(std::string& bytes, std::size_t at, std::uint32_t value) {
    // The highest byte goes first: 40000 is written as 00 00 9C 40.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}
// Recomputes the checksum of the chunk whose length field starts at `chunk`. The checksum covers
// the four type bytes and the data, and is stored right behind them: for a header chunk of 13 data
// bytes it covers 17 bytes and goes to chunk + 21. Only the low two bytes of the length are read,
// so the chunk must hold less than 65536 bytes.
void FixChunkCrc(std::string& bytes, std::size_t chunk) {
    const std::uint32_t length =
        static_cast<unsigned char>(bytes[chunk + 3]) | static_cast<unsigned char>(bytes[chunk + 2]) << 8;
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data() + chunk + 4);
    SetBigLong(bytes, chunk + 8 + length, static_cast<std::uint32_t>(crc32(0, data, length + 4)));
}

// Files the library's readers mishandle: the PNG reader leaked its bitmap on image data that does
// not decode and wrote through a null bitmap when the stated size could not be had; the JPEG reader
// wrote past a Huffman table with too many codes; the run-length BMP readers wrote wherever the
// data sent them, and a top-down BMP became a bitmap of negative size; the GRX font reader
// allocated from a negative character count; the font grabber read past its glyph table for an
// image with no glyph box. All of these are refused as files that cannot be loaded.
TEST_F(ImageFile, UndecodablePngsAndImagesWithoutGlyphsFailLikeFilesThatCannotBeLoaded) {
    const std::string png = SavedImage(folder, ".png", 32);
    // The search finds the chunk's type, which follows its four-byte length; stepping back four
    // gives the chunk's start, as FixChunkCrc expects.
    const std::size_t header = png.find("IHDR") - 4, data = png.find("IDAT") - 4;
    ASSERT_NE(png.find("IDAT"), std::string::npos);
    struct Case {
        const char* name;
        const char* extension;
        std::string bytes;
    };
    std::vector<Case> cases;
    {
        std::string b = png;
        // Keeps the length, the type and six bytes of data, so the file ends in the middle of the
        // compressed stream.
        b.resize(data + 8 + 6);
        cases.push_back({"PNG: image data cut off", ".png", b});
    }
    {
        std::string b = png;
        // The first two data bytes, the zlib header, stay intact so that the damage lies in the
        // compressed data itself.
        for (std::size_t i = data + 8 + 2; i < data + 8 + 12; ++i)
            b[i] = static_cast<char>(0xA5);
        // With a matching checksum the damage gets as far as decompression instead of being
        // noticed as a bad chunk.
        FixChunkCrc(b, data);
        cases.push_back({"PNG: image data that does not inflate", ".png", b});
    }
    {
        std::string b = png;
        SetBigLong(b, header + 8, 40000);
        SetBigLong(b, header + 12, 40000);
        // The checksum is made to fit the new size, so the size is the reason for the refusal.
        FixChunkCrc(b, header);
        cases.push_back({"PNG: larger than any surface", ".png", b});
    }
    {
        std::string b = SavedImage(folder, ".jpg", 32);
        const std::size_t table = b.find("\xFF\xC4");
        ASSERT_NE(table, std::string::npos);
        // Behind the two marker bytes come two length bytes and the table's class, then the number
        // of codes of each length from one bit up. One bit can tell only two codes apart.
        b[table + 5] = 3; // three codes of one bit
        cases.push_back({"JPEG: more codes than their lengths allow", ".jpg", b});
    }
    {
        std::string b = SavedImage(folder, ".bmp", 8);
        // The bytes are made unsigned first, as a negative char would set all the higher bits.
        // With a full palette the pixels start at 54 + 1024 = 1078, stored as 36 04.
        const std::size_t pixels = static_cast<unsigned char>(b[10]) | static_cast<unsigned char>(b[11]) << 8;
        SetLong(b, 30, 1); // run-length encoded, 8 bits
        b.resize(pixels);
        // The length is given explicitly because the data holds zero bytes, at which a plain
        // literal would end. The last two bytes mark the end of the image.
        b += std::string("\x09\x07\x00\x01", 4); // a run of nine in a line of five
        cases.push_back({"BMP: run longer than the line", ".bmp", b});
    }
    {
        std::string b = SavedImage(folder, ".bmp", 8);
        const std::size_t pixels = static_cast<unsigned char>(b[10]) | static_cast<unsigned char>(b[11]) << 8;
        SetLong(b, 30, 1);
        b.resize(pixels);
        b += std::string("\x00\x02\x00\x05\x01\x07\x00\x01", 8); // moved five lines up, then drawn
        cases.push_back({"BMP: run moved out of the image", ".bmp", b});
    }
    {
        std::string b = SavedImage(folder, ".bmp", 24);
        // This is a height of -3, the form in which a BMP states that its three rows run from the
        // top.
        SetLong(b, 22, 0xfffffffd);
        cases.push_back({"BMP: rows stored top down", ".bmp", b});
    }
    cases.push_back({"PCX: no glyph box", ".pcx", SavedPcx(8)});
    cases.push_back({"BMP: no glyph box", ".bmp", SavedImage(folder, ".bmp", 24)});
    // A GRX font whose last character comes before its first.
    std::string grx = std::string("\x14\x02\x59\x19", 4) + std::string(4, '\0');
    // The third and fourth words are the first and last character: 10 - 100 + 1 gives a count of
    // -89.
    for (const unsigned word : {8u, 8u, 100u, 10u, 1u})
        grx += {static_cast<char>(word & 0xff), static_cast<char>(word >> 8)};
    grx += std::string(38 + 64, '\0');
    cases.push_back({"GRX font: negative character count", ".fnt", grx});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "bad" + c.extension;
        WriteBytes(path, c.bytes);
        // Images without a glyph box are sound bitmaps; only fonts refuse them.
        const bool soundBitmap = std::string(c.name).find("no glyph box") != std::string::npos;
        // The extension is compared as a std::string, by content and not by pointer.
        if (!soundBitmap && c.extension != std::string(".fnt")) {
            EXPECT_EQ(Error("Bitmap.Create('" + path + "')"),
                      "test:1: Couldn't load bitmap: " + path + " (Out of memory? Invalid filename?)");
        }
        EXPECT_EQ(Error("Font.Create('" + path + "')"),
                  "test:1: " + path + " could not be loaded. (Out of memory or file doesn't exist?)");
    }
    for (const auto& [extension, bytes] :
         {std::pair{".png", png}, std::pair{".jpg", SavedImage(folder, ".jpg", 32)}}) {
        const std::string good = folder + "good" + extension;
        WriteBytes(good, bytes);
        EXPECT_EQ(Eval("Bitmap.Create('" + good + "').Width * 10 + Bitmap.Create('" + good + "').Height"),
                  "53")
            << extension;
    }
}

} // namespace
