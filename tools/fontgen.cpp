// Writes the library's built-in 8x8 font as a PCX font image: characters 32 to 126 in boxes of
// palette index 0 with ink index 1, separated and framed by lines of index 255.
#include <allegro.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fontgen OUTPUT.pcx\n");
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "fontgen: the library could not start\n");
        return 1;
    }
    set_color_depth(8);

    constexpr int first = 32, count = 95, perRow = 16, cell = 8;
    constexpr int rows = (count + perRow - 1) / perRow;
    BITMAP* image = create_bitmap(1 + perRow * (cell + 1), 1 + rows * (cell + 1));
    clear_to_color(image, 255);
    for (int i = 0; i < count; ++i) {
        const int x = 1 + (i % perRow) * (cell + 1), y = 1 + (i / perRow) * (cell + 1);
        rectfill(image, x, y, x + cell - 1, y + cell - 1, 0);
        const char text[2] = {static_cast<char>(first + i), 0};
        textout_ex(image, font, text, x, y, 1, -1);
    }

    PALETTE palette;
    for (int i = 0; i < PAL_SIZE; ++i)
        palette[i] = RGB{0, 0, 0, 0};
    palette[1] = RGB{63, 63, 63, 0};
    palette[255] = RGB{63, 0, 63, 0};
    if (save_pcx(argv[1], image, palette) != 0) {
        std::fprintf(stderr, "fontgen: %s could not be written\n", argv[1]);
        return 1;
    }
    destroy_bitmap(image);
    return 0;
}
END_OF_MAIN()
