// Corrupt image headers are refused before the library's loader reads them, with the error of a
// file that cannot be loaded; sound files still load.
#include <allegro.h>

#include <functional>
#include <vector>

#include "ScriptFixture.h"

namespace {

class ImageFile : public ScriptFixture {
  protected:
    // A 5 x 3 PCX saved by the library: 8-bit with its palette, or 24-bit in three planes.
    std::string SavedPcx(int depth) {
        const std::string path = folder + "image" + std::to_string(depth) + ".pcx";
        BITMAP* image = create_bitmap_ex(depth == 8 ? 8 : 32, 5, 3);
        clear_to_color(image, depth == 8 ? 7 : makecol32(1, 2, 3));
        PALETTE palette;
        for (int i = 0; i < 256; ++i)
            palette[i].r = palette[i].g = palette[i].b = i / 4;
        save_pcx(path.c_str(), image, palette);
        destroy_bitmap(image);
        return ReadBytes(path);
    }
};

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
        std::string bytes = *c.source;
        c.corrupt(bytes);
        WriteBytes(path, bytes);
        EXPECT_EQ(Error("Bitmap.Create('" + path + "')"),
                  "test:1: Couldn't load bitmap: " + path + " (Out of memory? Invalid filename?)");
        EXPECT_EQ(Error("Font.Create('" + path + "')"),
                  "test:1: " + path + " could not be loaded. (Out of memory or file doesn't exist?)");
    }
    for (const std::string* sound : {&eight, &deep}) {
        WriteBytes(path, *sound);
        EXPECT_EQ(Eval("Bitmap.Create('" + path + "').Width * 10 + Bitmap.Create('" + path + "').Height"),
                  "53");
    }
    EXPECT_EQ(Eval(std::string("Font.Create('") + TOVIK_FONT_PCX + "').Height"), "8");
}

} // namespace
