#!/usr/bin/env python3
"""Writes the TrueType target's seed: a font of three glyphs (a box for the missing character,
"A" and "V", kerned as a pair) with the tables a TrueType face needs and no more.
   fuzz/truetype-seed.py OUTPUT"""
import struct
import sys

UNITS = 1000


def simple_glyph(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    data = struct.pack(">hhhhh", 1, min(xs), min(ys), max(xs), max(ys))
    data += struct.pack(">HH", len(points) - 1, 0)  # one contour, no instructions
    data += bytes([0x01] * len(points))  # on the curve, coordinates as 16-bit deltas
    last = 0
    for x in xs:
        data += struct.pack(">h", x - last)
        last = x
    last = 0
    for y in ys:
        data += struct.pack(">h", y - last)
        last = y
    return data + b"\0" * (len(data) % 2)


glyphs = [
    simple_glyph([(50, 0), (50, 700), (450, 700), (450, 0)]),  # .notdef
    simple_glyph([(0, 0), (300, 700), (600, 0)]),  # A
    simple_glyph([(0, 700), (600, 700), (300, 0)]),  # V
]
offsets = [0]
for g in glyphs:
    offsets.append(offsets[-1] + len(g))

tables = {}
tables[b"head"] = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS,
                              0, 0, 0, 0, 600, 700, 0, 8, 2, 0, 0)
tables[b"hhea"] = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 600, 0, 0, 600, 1, 0, 0,
                              0, 0, 0, 0, 0, len(glyphs))
tables[b"maxp"] = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(glyphs), 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0,
                              0, 0)
tables[b"hmtx"] = b"".join(struct.pack(">Hh", 600, 0) for _ in glyphs)
tables[b"loca"] = b"".join(struct.pack(">H", o // 2) for o in offsets)
tables[b"glyf"] = b"".join(glyphs)
segments = [(0x41, 1), (0x56, 2)]
ends = [c for c, _ in segments] + [0xFFFF]
deltas = [(g - c) % 65536 for c, g in segments] + [1]
count = len(ends)
subtable = struct.pack(">HHHHHHH", 4, 16 + 8 * count, 0, 2 * count, 4, 1, 2 * count - 4)
subtable += b"".join(struct.pack(">H", e) for e in ends) + b"\0\0"
subtable += b"".join(struct.pack(">H", e) for e in ends)  # each segment starts where it ends
subtable += b"".join(struct.pack(">H", d) for d in deltas) + b"\0\0" * count
tables[b"cmap"] = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + subtable
tables[b"kern"] = struct.pack(">HHHHHHHHHHHh", 0, 1, 0, 14 + 6, 1, 1, 6, 0, 0, 1, 2, -80)
tables[b"name"] = struct.pack(">HHH", 0, 0, 6)
tables[b"post"] = struct.pack(">IihhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


tags = sorted(tables)
font = struct.pack(">IHHHH", 0x00010000, len(tags), 128, 3, len(tags) * 16 - 128)
offset = 12 + 16 * len(tags)
body = b""
for tag in tags:
    data = tables[tag]
    font += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
    body += data + b"\0" * (-len(data) % 4)
open(sys.argv[1], "wb").write(font + body)
