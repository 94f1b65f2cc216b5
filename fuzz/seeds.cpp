// Writes the seed corpus of every fuzz target: small files of each format made the way the
// tests make their fixtures, through the engine's own savers and the library's PCX, BMP and TGA
// writers.
//   fuzz_seeds CORPUS_FOLDER   (one subfolder per target, created beforehand)
#include <allegro.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "input/Controls.h"
#include "state/Serializer.h"
#include "state/State.h"
#include "world/Map.h"
#include "world/TileSheet.h"

namespace {

std::string folder;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

// An image saved by the library, with the target's selector byte in front.
void SaveImage(const std::string& target, const std::string& name, char selector, BITMAP* image,
               const RGB* palette) {
    const std::string path = "/tmp/tovik-seed-" + name;
    if (save_bitmap(path.c_str(), image, const_cast<RGB*>(palette)) != 0) {
        std::fprintf(stderr, "fuzz_seeds: %s could not be saved\n", name.c_str());
        std::exit(1);
    }
    Write(target + "/" + name, selector + Read(path));
    std::remove(path.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    folder = argv[1];
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    const std::string scratch = "/tmp/tovik-seed.bin";

    // State files: every leaf kind, nested tables, an empty table, and an empty file.
    auto state = State::CreateWithEngineSerializers();
    auto number = std::make_unique<NumberState>();
    number->value = -2.5;
    state->SetChild("number", std::move(number));
    auto text = std::make_unique<StringState>();
    text->value = std::string("with\0zero", 9);
    state->SetChild("text", std::move(text));
    auto inner = state->MakeNode("Table");
    auto flag = std::make_unique<BooleanState>();
    flag->value = true;
    static_cast<STable*>(inner.get())->SetChild("flag", std::move(flag));
    static_cast<STable*>(inner.get())->SetChild("empty", state->MakeNode("Table"));
    state->SetChild("inner", std::move(inner));
    state->SaveToFile(scratch);
    Write("state/tree", Read(scratch));
    State::CreateWithEngineSerializers()->SaveToFile(scratch);
    Write("state/empty", Read(scratch));

    // Maps: a 3 x 2 map with indices and flags, and a 1 x 1 one.
    Map map(3, 2);
    for (int i = 0; i < 6; ++i)
        map.Cells()[i] = {i - 1, static_cast<std::uint32_t>(1u << i)};
    map.Save(scratch);
    Write("map/three-by-two", Read(scratch));
    Map(1, 1).Save(scratch);
    Write("map/one", Read(scratch));

    // Tile sheets: three animated tiles, and none.
    TileSheet sheet;
    for (int i = 0; i < 3; ++i) {
        TileSheetTile tile;
        tile.SetBorder(makeacol32(10 * i, 20, 30, 255));
        tile.SetInner(makeacol32(1, 2 * i, 3, 128));
        tile.next = (i + 1) % 3;
        tile.speed = 0.25 * i;
        sheet.Add(tile);
    }
    sheet.Save(scratch);
    Write("tilesheet/three", Read(scratch));
    TileSheet().Save(scratch);
    Write("tilesheet/none", Read(scratch));

    // Controls files: as the engine saves them, and as a person writes them.
    Controls controls;
    controls.Set("Jump", Control(0, 75));
    controls.Set("Left", Control(1, -3));
    controls.Set("Caf\xC3\xA9 & <bar>", Control(1, 2));
    SaveControls(controls, scratch);
    Write("controls/saved.xml", Read(scratch));
    Write("controls/written.xml", "<?xml version=\"1.0\" ?>\n<!-- keys -->\r\n<Controls>\n"
                                  "  <Skipped/>\n  <Control Name=\"Fire\" Type='0' Button=\"84\" />\n"
                                  "  <Control Name=\"Up\" Type=\"1\" Button=\"-1\"></Control>\n"
                                  "</Controls>\n");

    // Images for Bitmap.Create, 5 x 3 like the tests' own: the first byte picks the extension
    // (0 pcx, 1 bmp, 2 tga, 3 lbm, 4 png, 5 jpg).
    PALETTE palette;
    for (int i = 0; i < 256; ++i)
        palette[i].r = palette[i].g = palette[i].b = i / 4;
    BITMAP* eight = create_bitmap_ex(8, 5, 3);
    BITMAP* deep = create_bitmap_ex(32, 5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            putpixel(eight, x, y, x + 5 * y);
            putpixel(deep, x, y, makecol32(40 * x, 80 * y, 7));
        }
    SaveImage("bitmap", "eight.pcx", 0, eight, palette);
    SaveImage("bitmap", "deep.pcx", 0, deep, palette);
    SaveImage("bitmap", "eight.bmp", 1, eight, palette);
    SaveImage("bitmap", "deep.bmp", 1, deep, palette);
    SaveImage("bitmap", "eight.tga", 2, eight, palette);
    SaveImage("bitmap", "deep.tga", 2, deep, palette);
    // PNG and JPEG seeds (selectors 4 and 5) and the per-format corpora come from the media test
    // fixtures: fuzz/media-seeds.sh.

    // Fonts for Font.Create (0 pcx, 1 bmp, 2 tga, 3 lbm, 4 png, 5 fnt, 6 dat): three glyph boxes
    // of 4 x 5 framed by index 255 with one ink index, as the engine's own font is made.
    BITMAP* glyphs = create_bitmap_ex(8, 1 + 3 * 5, 1 + 6);
    clear_to_color(glyphs, 255);
    for (int i = 0; i < 3; ++i) {
        rectfill(glyphs, 1 + 5 * i, 1, 4 + 5 * i, 5, 0);
        line(glyphs, 1 + 5 * i, 1 + i, 4 + 5 * i, 5 - i, 1);
    }
    SaveImage("font", "glyphs.pcx", 0, glyphs, palette);
    SaveImage("font", "glyphs.bmp", 1, glyphs, palette);
    SaveImage("font", "glyphs.tga", 2, glyphs, palette);
    // A BIOS font: 256 characters of 8 x 8, one byte a row.
    std::string bios(1, 5);
    for (int i = 0; i < 256 * 8; ++i)
        bios += static_cast<char>(i * 37);
    Write("font/bios.fnt", bios);
    destroy_bitmap(glyphs);
    destroy_bitmap(eight);
    destroy_bitmap(deep);
    std::remove(scratch.c_str());
    return 0;
}
