#!/usr/bin/env python3
"""Writes the media test fixtures into a folder: image and sound files made with ImageMagick,
sox, Pillow or a few lines of our own, each with a reference decode beside it.

    make_fixtures.py OUT

OUT/images.txt lists "file tolerance", each file with OUT/<file>.rgba (width and height as
little-endian 32-bit numbers, then red, green, blue, alpha a pixel). OUT/sounds.txt lists
"file bits channels rate tolerance", each with OUT/<file>.pcm: the samples as the mixer keeps
them (8-bit unsigned, or 16-bit unsigned little-endian with 32768 the zero line).
"""
import math
import os
import struct
import subprocess
import sys
import zlib

from PIL import Image

OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)
images, sounds = [], []


def path(name):
    return os.path.join(OUT, name)


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def reference(name, width, height, rgba, tolerance=0):
    with open(path(name) + ".rgba", "wb") as f:
        f.write(struct.pack("<II", width, height) + bytes(rgba))
    images.append(f"{name} {tolerance}")


# The source picture: 13 x 7 (odd, so rows need padding), sixteen distinct colours, and a
# transparent corner for the formats that keep alpha.
W, H = 13, 7
COLOURS = [(0, 0, 0), (255, 255, 255), (128, 128, 128), (255, 0, 0), (0, 255, 0), (0, 0, 255),
           (255, 255, 0), (0, 255, 255), (255, 0, 255), (1, 2, 3), (130, 66, 200), (250, 128, 6),
           (17, 34, 51), (200, 201, 202), (99, 0, 77), (254, 253, 1)]
INDEX = [[(x * 3 + y * 5) % 16 for x in range(W)] for y in range(H)]
RGB = [COLOURS[INDEX[y][x]] for y in range(H) for x in range(W)]
ALPHA = [0 if x < 3 and y < 2 else (255 if (x + y) % 3 else 128) for y in range(H) for x in range(W)]


def pil_reference(name, tolerance=0):
    """The reference decode of a file another tool wrote: Pillow's."""
    im = Image.open(path(name)).convert("RGBA")
    reference(name, im.width, im.height, [c for p in im.getdata() for c in p], tolerance)


def rgba(pixels, alpha=None):
    out = []
    for i, p in enumerate(pixels):
        out += [p[0], p[1], p[2], 255 if alpha is None else alpha[i]]
    return out


def source(name, alpha=False, grey=False):
    mode = "RGBA" if alpha else "RGB"
    im = Image.new(mode, (W, H))
    im.putdata([p + (ALPHA[i],) for i, p in enumerate(RGB)] if alpha else RGB)
    if grey:
        im = im.convert("L")
    im.save(path(name))
    return im


GREY = [(v, v, v) for v in (Image.new("RGB", (W, H)).convert("L").getdata())]


def grey_of(p):
    return (p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) // 1000


# ---------------------------------------------------------------------------- PNG
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(name, colour_type, depth, rows, extra=b"", palette=None, trns=None):
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, depth, colour_type, 0, 0, 0))
    data += extra
    if palette:
        data += chunk(b"PLTE", bytes(c for p in palette for c in p))
    if trns is not None:
        data += chunk(b"tRNS", trns)
    data += chunk(b"IDAT", zlib.compress(b"".join(b"\0" + r for r in rows))) + chunk(b"IEND", b"")
    open(path(name), "wb").write(data)


def pack_bits(values, bits):
    out, acc, n = bytearray(), 0, 0
    for v in values:
        acc = acc << bits | v
        n += bits
        if n == 8:
            out.append(acc)
            acc = n = 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def r16(v):  # a 16-bit value rounded to 8 bits
    return (v * 255 + 32767) // 65535


gamma = chunk(b"gAMA", struct.pack(">I", 100000))  # gamma 1.0: the stored values still come out
png("rgb8-gamma.png", 2, 8, [bytes(c for x in range(W) for c in RGB[y * W + x]) for y in range(H)], gamma)
reference("rgb8-gamma.png", W, H, rgba(RGB))
png("rgba8.png", 6, 8, [bytes(c for x in range(W) for c in RGB[y * W + x] + (ALPHA[y * W + x],)) for y in range(H)])
reference("rgba8.png", W, H, rgba(RGB, ALPHA))
grey = [grey_of(p) for p in RGB]
png("grey8.png", 0, 8, [bytes(grey[y * W:(y + 1) * W]) for y in range(H)])
reference("grey8.png", W, H, rgba([(g, g, g) for g in grey]))
png("grey-alpha8.png", 4, 8, [bytes(c for x in range(W) for c in (grey[y * W + x], ALPHA[y * W + x])) for y in range(H)])
reference("grey-alpha8.png", W, H, rgba([(g, g, g) for g in grey], ALPHA))
bits1 = [INDEX[y][x] & 1 for y in range(H) for x in range(W)]
png("grey1.png", 0, 1, [pack_bits(bits1[y * W:(y + 1) * W], 1) for y in range(H)])
reference("grey1.png", W, H, rgba([(255 * b,) * 3 for b in bits1]))
wide = [(x * 5000 + y * 911) % 65536 for y in range(H) for x in range(W)]
png("grey16.png", 0, 16, [b"".join(struct.pack(">H", wide[y * W + x]) for x in range(W)) for y in range(H)])
reference("grey16.png", W, H, rgba([(r16(v),) * 3 for v in wide]))
rgb16 = [((v * 7) % 65536, (v * 13 + 5) % 65536, (v * 3 + 32767) % 65536) for v in wide]
rgb16[5] = (1000, 2000, 3000)
png("rgb16-trns.png", 2, 16, [b"".join(struct.pack(">HHH", *rgb16[y * W + x]) for x in range(W)) for y in range(H)],
    trns=struct.pack(">HHH", 1000, 2000, 3000))
reference("rgb16-trns.png", W, H, rgba([tuple(r16(c) for c in p) for p in rgb16], [0 if i == 5 else 255 for i in range(W * H)]))
# One colour keyed out by tRNS: the picture has transparency though it has no alpha channel.
png("rgb8-trns.png", 2, 8, [bytes(c for x in range(W) for c in RGB[y * W + x]) for y in range(H)],
    trns=struct.pack(">HHH", *COLOURS[3]))
reference("rgb8-trns.png", W, H, rgba(RGB, [0 if p == COLOURS[3] else 255 for p in RGB]))
png("paletted8-trns.png", 3, 8, [bytes(INDEX[y]) for y in range(H)], palette=COLOURS, trns=bytes([255, 0, 128]))
trns = [255, 0, 128] + [255] * 13
reference("paletted8-trns.png", W, H, rgba(RGB, [trns[INDEX[y][x]] for y in range(H) for x in range(W)]))
png("paletted2.png", 3, 2, [pack_bits([i & 3 for i in INDEX[y]], 2) for y in range(H)], palette=COLOURS[:4])
reference("paletted2.png", W, H, rgba([COLOURS[INDEX[y][x] & 3] for y in range(H) for x in range(W)]))
run("convert", path("rgba8.png"), "-interlace", "PNG", path("interlaced.png"))
pil_reference("interlaced.png")

# ---------------------------------------------------------------------------- JPEG
# A smooth picture (JPEG's own material), compared with libjpeg's accurate decode through Pillow.
JW, JH = 40, 24
photo = Image.new("RGB", (JW, JH))
photo.putdata([((x * 6) % 256, (y * 10) % 256, ((x + y) * 4) % 256) for y in range(JH) for x in range(JW)])
photo.save(path("photo.ppm"))
for name, args in [("baseline.jpg", []), ("progressive.JPEG", ["-interlace", "JPEG"]),
                   ("grey.jpg", ["-colorspace", "Gray"]), ("full-chroma.jpg", ["-sampling-factor", "1x1"]),
                   ("cmyk.jpg", ["-colorspace", "CMYK"])]:
    run("convert", path("photo.ppm"), "-quality", "90", *args, path(name))
    im = Image.open(path(name))
    im.draft(None, None)
    if im.mode == "CMYK":
        pixels = [tuple(((255 - c) * (255 - p[3]) + 127) // 255 for c in p[:3]) for p in im.getdata()]
    else:
        pixels = list(im.convert("RGB").getdata())
    reference(name, JW, JH, rgba(pixels), 2)


# ---------------------------------------------------------------------------- BMP
def bmp(name, bits, compression, pixel_bytes, header_size=40, palette=b"", masks=b"", top_down=False, width=W,
        height=H, header_masks=b""):
    info = struct.pack("<IiiHHIIiiII", header_size, width, -height if top_down else height, 1, bits,
                       compression, len(pixel_bytes), 2835, 2835, 0, 0)
    info += header_masks + b"\0" * (header_size - 40 - len(header_masks))
    offset = 14 + header_size + len(masks) + len(palette)
    data = b"BM" + struct.pack("<IHHI", offset + len(pixel_bytes), 0, 0, offset) + info + masks + palette + pixel_bytes
    open(path(name), "wb").write(data)


def bmp_rows(row, top_down=False):
    ys = range(H) if top_down else range(H - 1, -1, -1)
    out = b""
    for y in ys:
        r = row(y)
        out += r + b"\0" * (-len(r) % 4)
    return out


bgrx = b"".join(bytes((c[2], c[1], c[0], 0)) for c in COLOURS)
source("source.png")
source("source-alpha.png", alpha=True)
run("convert", path("source.png"), path("v5.bmp"))
pil_reference("v5.bmp")
run("convert", path("source-alpha.png"), path("v5-alpha.bmp"))
pil_reference("v5-alpha.bmp")
run("convert", path("source.png"), "BMP3:" + path("v3.bmp"))
pil_reference("v3.bmp")
run("convert", path("source.png"), "BMP2:" + path("os2.bmp"))
pil_reference("os2.bmp")
run("convert", path("source.png"), "-type", "Palette", "BMP3:" + path("paletted-imagemagick.bmp"))
pil_reference("paletted-imagemagick.bmp")
run("convert", path("source.png"), "-type", "Palette", "-compress", "RLE", "BMP3:" + path("rle8.bmp"))
pil_reference("rle8.bmp")
bmp("top-down24.bmp", 24, 0, bmp_rows(lambda y: b"".join(bytes(RGB[y * W + x][::-1]) for x in range(W)), True),
    top_down=True)
reference("top-down24.bmp", W, H, rgba(RGB))
bmp("paletted4.bmp", 4, 0, bmp_rows(lambda y: pack_bits(INDEX[y], 4)), palette=bgrx)
reference("paletted4.bmp", W, H, rgba(RGB))
bmp("paletted1.bmp", 1, 0, bmp_rows(lambda y: pack_bits([i & 1 for i in INDEX[y]], 1)), palette=bgrx[:8])
reference("paletted1.bmp", W, H, rgba([COLOURS[i & 1] for i in bits1]))


def rle4_row(indices):
    out = b""
    for x in range(0, len(indices), 2):  # pairs as runs of two alternating values
        pair = indices[x:x + 2]
        out += bytes([len(pair), pair[0] << 4 | (pair[1] if len(pair) > 1 else 0)])
    return out + b"\0\0"


rle4 = b"".join(rle4_row(INDEX[y]) for y in range(H - 1, -1, -1)) + b"\0\1"
bmp("rle4.bmp", 4, 2, rle4, palette=bgrx)
reference("rle4.bmp", W, H, rgba(RGB))


def rle_moves(four_bits):
    """Run-length pixels with absolute runs of an odd number of bytes (padded to a word) and
    deltas, along a row and up to the next line; the pixels a delta skips keep index 0."""
    grid = [[0] * W for _ in range(H)]  # from the top, as the reference

    def put(line, x, value):
        grid[H - 1 - line][x] = value

    def absolute(line, x, count):
        values = [INDEX[H - 1 - line][x + i] for i in range(count)]
        for i, v in enumerate(values):
            put(line, x + i, v)
        data = pack_bits(values, 4) if four_bits else bytes(values)
        return bytes([0, count]) + data + b"\0" * (len(data) & 1)

    def runs(line, x, end):
        out = b""
        for i in range(x, end):
            v = INDEX[H - 1 - line][i]
            put(line, i, v)
            out += bytes([1, v << 4 if four_bits else v])
        return out

    first = 5 if four_bits else 3  # 3 bytes either way
    out = b""
    for line in range(H):
        if line == 4:  # where the delta of line 3 left off
            out += runs(line, 8, W) + b"\0\0"
            continue
        out += absolute(line, 0, first) + runs(line, first, 8)
        if line == 3:
            out += b"\0\2\0\1"  # one line up, same column
            continue
        out += b"\0\2\2\0" + runs(line, 10, W) + b"\0\0"  # two pixels to the right
    return out + b"\0\1", [COLOURS[i] for row in grid for i in row]


for name, four_bits in [("rle8-moves.bmp", False), ("rle4-moves.bmp", True)]:
    pixels, expected = rle_moves(four_bits)
    bmp(name, 4 if four_bits else 8, 2 if four_bits else 1, pixels, palette=bgrx)
    reference(name, W, H, rgba(expected))
# 32 bits with bit fields in a 56-byte header, the last of them alpha; and in a 108-byte header
# with an alpha that is zero throughout, which means no transparency.
argb = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
bgra_rows = lambda alpha: bmp_rows(lambda y: b"".join(bytes(RGB[y * W + x][::-1] + (alpha[y * W + x],)) for x in range(W)))
bmp("v3-alpha56.bmp", 32, 3, bgra_rows(ALPHA), header_size=56, header_masks=argb)
reference("v3-alpha56.bmp", W, H, rgba(RGB, ALPHA))
bmp("v4-alpha-unused.bmp", 32, 3, bgra_rows([0] * (W * H)), header_size=108, header_masks=argb)
reference("v4-alpha-unused.bmp", W, H, rgba(RGB))
# 5-6-5 bit fields after a 40-byte header, with a colour table it does not need before the pixels.
masks565 = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
p565 = [(r * 31 + 127) // 255 << 11 | (g * 63 + 127) // 255 << 5 | (b * 31 + 127) // 255 for r, g, b in RGB]
bmp("bitfields565-table.bmp", 16, 3, bmp_rows(lambda y: b"".join(struct.pack("<H", p565[y * W + x]) for x in range(W))),
    masks=masks565, palette=bgrx)
reference("bitfields565-table.bmp", W, H,
          rgba([((v >> 11) * 255 + 15) // 31 for v in [p]] + [((p >> 5 & 63) * 255 + 31) // 63, ((p & 31) * 255 + 15) // 31]
               for p in p565))
bmp("plain555.bmp", 16, 0, bmp_rows(lambda y: b"".join(
    struct.pack("<H", (RGB[y * W + x][0] >> 3) << 10 | (RGB[y * W + x][1] >> 3) << 5 | RGB[y * W + x][2] >> 3)
    for x in range(W))))
reference("plain555.bmp", W, H, rgba([tuple(((c >> 3) * 255 + 15) // 31 for c in p) for p in RGB]))

# ---------------------------------------------------------------------------- TGA
run("convert", path("source.png"), path("plain24.tga"))
pil_reference("plain24.tga")
run("convert", path("source-alpha.png"), "-compress", "RLE", path("rle32.tga"))
pil_reference("rle32.tga")
run("convert", path("source.png"), "-type", "Palette", path("mapped.tga"))
pil_reference("mapped.tga")
# Rows from the top (the descriptor's bit 5), as some tools write them.
tga = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, W, H, 24, 0x20)
tga += b"".join(bytes(p[::-1]) for p in RGB)
open(path("top-left.tga"), "wb").write(tga)
reference("top-left.tga", W, H, rgba(RGB))
# Run-length colour-mapped (type 9), rows from the bottom: long runs make the file far smaller
# than its pixels, each row opening with a raw packet of three.
TW, TH = 64, 32
tga_index = [[(x * 3 + y * 5) % 16 if x < 3 else (x // 16 + y // 4) % 16 for x in range(TW)] for y in range(TH)]
tga = struct.pack("<BBBHHBHHHHBB", 0, 1, 9, 0, 16, 24, 0, 0, TW, TH, 8, 0)
tga += b"".join(bytes(c[::-1]) for c in COLOURS)
for row in reversed(tga_index):
    tga += bytes([2]) + bytes(row[:3])
    x = 3
    while x < TW:
        n = 1
        while x + n < TW and row[x + n] == row[x] and n < 128:
            n += 1
        tga += bytes([0x80 | (n - 1), row[x]])
        x += n
open(path("rle-mapped.tga"), "wb").write(tga)
reference("rle-mapped.tga", TW, TH, rgba([COLOURS[i] for row in tga_index for i in row]))

# ---------------------------------------------------------------------------- PCX
run("convert", path("source.png"), "-type", "Palette", path("paletted8.pcx"))
pil_reference("paletted8.pcx")
run("convert", path("source.png"), "-type", "TrueColor", path("rgb24.pcx"))
pil_reference("rgb24.pcx")


def pcx(name, bits, planes, planes_of_row, palette=b""):
    line_bytes = (W * bits + 15) // 16 * 2
    data = struct.pack("<BBBBHHHHHH48sBBHHHH54s", 10, 5, 1, bits, 0, 0, W - 1, H - 1, 72, 72, palette, 0, planes,
                       line_bytes, 1, 0, 0, b"")
    for y in range(H):
        scan = b"".join(p + b"\0" * (line_bytes - len(p)) for p in planes_of_row(y))
        i = 0
        while i < len(scan):
            n = 1
            while i + n < len(scan) and scan[i + n] == scan[i] and n < 63:
                n += 1
            data += bytes([0xC0 | n, scan[i]]) if n > 1 or scan[i] >= 0xC0 else scan[i:i + 1]
            i += n
    open(path(name), "wb").write(data)


# Sixteen colours in four bit planes, from the header's palette; one bit, black and white (its
# header's palette, all black here, is not used).
pcx("planes4.pcx", 1, 4, lambda y: [pack_bits([i >> p & 1 for i in INDEX[y]], 1) for p in range(4)],
    bytes(c for p in COLOURS for c in p))
reference("planes4.pcx", W, H, rgba(RGB))
pcx("bits1.pcx", 1, 1, lambda y: [pack_bits(bits1[y * W:(y + 1) * W], 1)])
reference("bits1.pcx", W, H, rgba([(255 * b,) * 3 for b in bits1]))

# ---------------------------------------------------------------------------- LBM


def byte_run(data):
    out = b""
    i = 0
    while i < len(data):
        j = i
        while j + 1 < len(data) and data[j + 1] == data[i] and j - i < 126:
            j += 1
        if j > i:
            out += bytes([257 - (j - i + 1)]) + data[i:i + 1]
        else:
            out += b"\0" + data[i:i + 1]
        i = j + 1
    return out


def iff(name, kind, planes, compression, body, cmap=b"", masking=0):
    bmhd = struct.pack(">HHhhBBBBHBBhh", W, H, 0, 0, planes, masking, compression, 0, 0, 10, 11, W, H)
    chunks = b"BMHD" + struct.pack(">I", len(bmhd)) + bmhd
    if cmap:
        chunks += b"CMAP" + struct.pack(">I", len(cmap)) + cmap + b"\0" * (len(cmap) & 1)
    chunks += b"BODY" + struct.pack(">I", len(body)) + body + b"\0" * (len(body) & 1)
    open(path(name), "wb").write(b"FORM" + struct.pack(">I", 4 + len(chunks)) + kind + chunks)


def plane_rows(value_of, planes):
    rows = []
    for y in range(H):
        row = b""
        for p in range(planes):
            bits_ = [value_of(y, x) >> p & 1 for x in range(W)]
            line = pack_bits(bits_, 1)
            row += line + b"\0" * (-len(line) % 2)
        rows.append(row)
    return rows


cmap = bytes(c for p in COLOURS for c in p)
iff("planes4.lbm", b"ILBM", 4, 1, b"".join(byte_run(r) for r in plane_rows(lambda y, x: INDEX[y][x], 4)), cmap)
reference("planes4.lbm", W, H, rgba(RGB))
# A mask plane after the colour planes of each row (masking 1), which is no part of the colours.
mask_rows = [r + plane_rows(lambda y_, x: (x + y) % 3 != 0, 1)[y] for y, r in
             enumerate(plane_rows(lambda y, x: INDEX[y][x], 4))]
iff("masked4.lbm", b"ILBM", 4, 1, b"".join(byte_run(r) for r in mask_rows), cmap, masking=1)
reference("masked4.lbm", W, H, rgba(RGB))
deep = lambda y, x: RGB[y * W + x][0] | RGB[y * W + x][1] << 8 | RGB[y * W + x][2] << 16
iff("deep24.lbm", b"ILBM", 24, 0, b"".join(plane_rows(deep, 24)))
reference("deep24.lbm", W, H, rgba(RGB))
iff("chunky.lbm", b"PBM ", 8, 1, b"".join(byte_run(bytes(INDEX[y]) + b"\0" * (W & 1)) for y in range(H)), cmap)
reference("chunky.lbm", W, H, rgba(RGB))

# ---------------------------------------------------------------------------- sounds
RATE, FRAMES = 8000, 300
wave = [math.sin(i * 0.07) * 0.9 + (0.1 if i % 7 == 0 else 0) for i in range(FRAMES * 2)]
wave[10] = 1.0
wave[11] = -1.0


def riff(name, fmt_tag, channels, bits, frames_bytes, extensible=False, odd_chunk=False, streamed=False):
    block = channels * bits // 8
    if extensible:
        fmt = struct.pack("<HHIIHHHHI", 0xFFFE, channels, RATE, RATE * block, block, bits, 22, bits, 3)
        fmt += struct.pack("<H", fmt_tag) + b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71"
    else:
        fmt = struct.pack("<HHIIHH", fmt_tag, channels, RATE, RATE * block, block, bits)
        if fmt_tag == 3:
            fmt += b"\0\0"
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    if odd_chunk:
        body += b"LIST" + struct.pack("<I", 3) + b"abc\0"
    size = 0xFFFFFFFF if streamed else len(frames_bytes)
    body += b"data" + struct.pack("<I", size) + frames_bytes
    open(path(name), "wb").write(b"RIFF" + struct.pack("<I", 0xFFFFFFFF if streamed else len(body)) + body)


def sound_reference(name, bits, channels, values, tolerance=0, rate=RATE):
    if bits == 8:
        data = bytes(values)
    else:
        data = b"".join(struct.pack("<H", v) for v in values)
    open(path(name) + ".pcm", "wb").write(data)
    sounds.append(f"{name} {bits} {channels} {rate} {tolerance}")


def quantise(v, bits):  # -1..1 to a signed integer of `bits`, rounded half up and clamped
    top = 1 << (bits - 1)
    return max(-top, min(top - 1, math.floor(v * top + 0.5)))


s8 = [quantise(v, 8) for v in wave[:FRAMES]]
riff("pcm8-mono.wav", 1, 1, 8, bytes(v + 128 for v in s8))
sound_reference("pcm8-mono.wav", 8, 1, [v + 128 for v in s8])
# AIFF keeps 8-bit samples signed: they stay 8-bit too.
run("sox", "-D", path("pcm8-mono.wav"), "-e", "signed-integer", "-b", "8", path("pcm8-signed.aiff"))
sound_reference("pcm8-signed.aiff", 8, 1, [v + 128 for v in s8])
s16 = [quantise(v, 16) for v in wave]
riff("pcm16-stereo.wav", 1, 2, 16, b"".join(struct.pack("<h", v) for v in s16))
sound_reference("pcm16-stereo.wav", 16, 2, [v + 32768 for v in s16])
riff("pcm16-extensible-odd-chunk.wav", 1, 2, 16, b"".join(struct.pack("<h", v) for v in s16), extensible=True,
     odd_chunk=True)
sound_reference("pcm16-extensible-odd-chunk.wav", 16, 2, [v + 32768 for v in s16])
riff("pcm16-streamed.wav", 1, 1, 16, b"".join(struct.pack("<h", v) for v in s16[:FRAMES]), streamed=True)
sound_reference("pcm16-streamed.wav", 16, 1, [v + 32768 for v in s16[:FRAMES]])
s24 = [quantise(v, 24) for v in wave]
riff("pcm24.wav", 1, 2, 24, b"".join(struct.pack("<i", v)[:3] for v in s24))
sound_reference("pcm24.wav", 16, 2, [min((v + 128) >> 8, 32767) + 32768 for v in s24])
s32 = [quantise(v, 32) for v in wave]
riff("pcm32.wav", 1, 2, 32, b"".join(struct.pack("<i", v) for v in s32))
sound_reference("pcm32.wav", 16, 2, [min((v + 32768) >> 16, 32767) + 32768 for v in s32])
floats = [struct.unpack("<f", struct.pack("<f", v * 1.2))[0] for v in wave]  # some beyond full scale
riff("float32.wav", 3, 2, 32, b"".join(struct.pack("<f", v) for v in floats))
sound_reference("float32.wav", 16, 2, [quantise(v, 16) + 32768 for v in floats])


def sox_decoded(name):
    raw = subprocess.run(["sox", path(name), "-t", "raw", "-e", "signed", "-b", "16", "-"], check=True,
                         capture_output=True).stdout
    return [v + 32768 for v in struct.unpack("<%dh" % (len(raw) // 2), raw)]


for name, args, tolerance in [("ulaw.wav", ["-e", "u-law"], 0), ("alaw.wav", ["-e", "a-law"], 0),
                              ("vorbis.oga", ["-t", "ogg"], 2), ("flac16.flac", [], 0)]:
    run("sox", "-D", path("pcm16-stereo.wav"), *args, path(name))
    sound_reference(name, 16, 2, sox_decoded(name), tolerance)

# Ogg Vorbis streams chained one after another: one sound while they keep the first one's
# channels and rate (chained-rates.oga and chained-channels.oga, whose second stream has another
# rate or mono sound, are refused).
run("sox", "-D", path("pcm16-stereo.wav"), "-t", "ogg", path("vorbis-reversed.oga"), "reverse")
run("sox", "-D", path("pcm16-stereo.wav"), "-r", str(RATE // 2), "-t", "ogg", path("vorbis-half-rate.oga"))
run("sox", "-D", path("pcm16-stereo.wav"), "-c", "1", "-t", "ogg", path("vorbis-mono.oga"))
for name, parts in [("chained.oga", ["vorbis.oga", "vorbis-reversed.oga"]),
                    ("chained-rates.oga", ["vorbis.oga", "vorbis-half-rate.oga"]),
                    ("chained-channels.oga", ["vorbis.oga", "vorbis-mono.oga"])]:
    open(path(name), "wb").write(b"".join(open(path(part), "rb").read() for part in parts))
sound_reference("chained.oga", 16, 2, sox_decoded("vorbis.oga") + sox_decoded("vorbis-reversed.oga"), 2)

# ---------------------------------------------------------------------------- sprite sheet
# 3 x 2 frames of 4 x 3 with alpha 0, 128 and 255; each pixel's colour says where it is.
sheet = Image.new("RGBA", (12, 6))
sheet.putdata([(x * 20, y * 40, 100, (0, 128, 255, 255)[(x + y) % 4]) for y in range(6) for x in range(12)])
sheet.save(path("sheet.png"))

open(path("images.txt"), "w").write("\n".join(images) + "\n")
open(path("sounds.txt"), "w").write("\n".join(sounds) + "\n")
