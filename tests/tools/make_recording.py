#!/usr/bin/env python3
"""Writes a recording (the engine's replay file) from a simple description, for tests.

Usage: make_recording.py OUT FRAMES [FRAME:KEY[,KEY...] ...] [--start NS] [--step NS] [--cut BYTES]
Each FRAME:KEYS holds those key codes down in that frame. The clock starts at --start
nanoseconds and advances --step a frame; --cut keeps only the first BYTES bytes of the file.
"""
import struct
import sys


def header(frames, joysticks=()):
    return b"TOVIKRPL" + struct.pack("<HIB", 1, frames, len(joysticks)) + bytes(joysticks)


def frame(index, clock, keys=(), fps=0, close=False, mouse=(0, 0, 0, 0), shifts=0, typed=()):
    held = bytearray(16)
    for code in keys:
        held[code // 8] |= 1 << (code % 8)
    data = struct.pack("<IqiB", index, clock, fps, 1 if close else 0) + bytes(held)
    data += struct.pack("<5i", shifts, *mouse)
    data += struct.pack("<H", len(typed))
    for character, scancode in typed:
        data += struct.pack("<iB", character, scancode)
    return data


def main(arguments):
    out, count = arguments[0], int(arguments[1])
    start, step, cut = 0, 15_000_000, None
    held = {}
    rest = arguments[2:]
    i = 0
    while i < len(rest):
        if rest[i] == "--start":
            start = int(rest[i + 1]); i += 2
        elif rest[i] == "--step":
            step = int(rest[i + 1]); i += 2
        elif rest[i] == "--cut":
            cut = int(rest[i + 1]); i += 2
        else:
            number, keys = rest[i].split(":")
            held[int(number)] = [int(k) for k in keys.split(",")]
            i += 1
    data = header(count) + b"".join(frame(n, start + n * step, held.get(n, ())) for n in range(count))
    with open(out, "wb") as f:
        f.write(data[:cut] if cut is not None else data)


if __name__ == "__main__":
    main(sys.argv[1:])
