#!/usr/bin/env python3
"""Counts the instructions one stage frame costs per object, under callgrind: runs the Frame
benchmark of bench_stage at two object counts with only StageScene::Frame collected, and prints
(instructions at N2 - instructions at N1) / (N2 - N1) per frame, plus the tile view's share.
Instruction counts do not depend on the machine's load, unlike wall-clock timings.
Usage: bench/stage_instructions.py [BUILD_DIR] [N1] [N2] [VARIANT]
VARIANT is "StageFrame" (objects in environments copied from the globals) or "StageFrameShared"
(environments that read through to the globals)."""
import os, re, subprocess, sys, tempfile

build = sys.argv[1] if len(sys.argv) > 1 else "build"
low = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
high = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
variant = sys.argv[4] if len(sys.argv) > 4 else "StageFrame"


def measure(objects):
    with tempfile.TemporaryDirectory(prefix="tovik-callgrind.") as work:
        out = os.path.join(work, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                        "--toggle-collect=*StageScene::Frame*",
                        os.path.join(build, "bench_stage"),
                        "--benchmark_filter=^BM_%s/objects:%d$" % (variant, objects),
                        "--benchmark_min_time=0.01"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        text = subprocess.run(["callgrind_annotate", "--inclusive=yes", out], check=True,
                              capture_output=True, text=True).stdout
        total = int(re.search(r"([\d,]+) \s*\(100.0%\)\s+PROGRAM TOTALS", text).group(1).replace(",", ""))
        calls = subprocess.run(["callgrind_annotate", "--tree=caller", out], check=True,
                               capture_output=True, text=True).stdout
        # Frame calls each of its callees at least once a frame (lua_getfield exactly once).
        counts = [int(n.replace(",", "")) for n in
                  re.findall(r"< [^\n]*StageScene::Frame\(\) \(([\d,]+)x\)", calls)]
        frames = min(counts) if counts else 1
        return total, frames


low_total, low_frames = measure(low)
high_total, high_frames = measure(high)
per_low, per_high = low_total / low_frames, high_total / high_frames
per_object = (per_high - per_low) / (high - low)
print("%s: frames measured %d and %d" % (variant, low_frames, high_frames))
print("instructions per frame: %d objects %.0f, %d objects %.0f" % (low, per_low, high, per_high))
print("instructions per object per frame: %.0f" % per_object)
print("rest of the frame (tile view, shader, copy): %.0f" % (per_low - per_object * low))
