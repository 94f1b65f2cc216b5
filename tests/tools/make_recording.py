#!/usr/bin/env python3
"""Writes a recording (the engine's replay file) from a simple description, for tests.

Usage: make_recording.py OUT FRAMES [FRAME:KEY[,KEY...] ...] [--start NS] [--step NS] [--cut BYTES]
                         [--dialog FRAME:X,Y,BUTTONS[/X,Y,BUTTONS...]]
Each FRAME:KEYS holds those key codes down in that frame. The clock starts at --start
nanoseconds and advances --step a frame; --cut keeps only the first BYTES bytes of the file.
--dialog puts steps of a dialog after that frame, each with its mouse position and buttons.
"""
import struct
import sys


def header(frames, joysticks=()):
    return b"TOVIKRPL" + struct.pack("<HIB", 1, frames, len(joysticks)) + bytes(joysticks)


def frame(index, clock, keys=(), fps=0, close=False, mouse=(0, 0, 0, 0), shifts=0, typed=(), step=False):
    held = bytearray(16)
    for code in keys:
        held[code // 8] |= 1 << (code % 8)
    data = struct.pack("<IqiB", index, clock, fps, (1 if close else 0) | (2 if step else 0)) + bytes(held)
    data += struct.pack("<5i", shifts, *mouse)
    data += struct.pack("<H", len(typed))
    for character, scancode in typed:
        data += struct.pack("<iB", character, scancode)
    return data


def main(arguments):
    out, count = arguments[0], int(arguments[1])
    start, step, cut = 0, 15_000_000, None
    held = {}
    dialogs = {}
    rest = arguments[2:]
    i = 0
    while i < len(rest):
        if rest[i] == "--start":
            start = int(rest[i + 1]); i += 2
        elif rest[i] == "--step":
            step = int(rest[i + 1]); i += 2
        elif rest[i] == "--dialog":
            number, steps = rest[i + 1].split(":")
            dialogs[int(number)] = [tuple(int(v) for v in s.split(",")) for s in steps.split("/")]
            i += 2
        elif rest[i] == "--cut":
            cut = int(rest[i + 1]); i += 2
        else:
            number, keys = rest[i].split(":")
            held[int(number)] = [int(k) for k in keys.split(",")]
            i += 1
    records = []
    for n in range(count):
        records.append(frame(len(records), start + n * step, held.get(n, ())))
        for x, y, buttons in dialogs.get(n, ()):
            records.append(frame(len(records), start + n * step, mouse=(x, y, 0, buttons), step=True))
    data = header(len(records)) + b"".join(records)
    with open(out, "wb") as f:
        f.write(data[:cut] if cut is not None else data)


if __name__ == "__main__":
    main(sys.argv[1:])
