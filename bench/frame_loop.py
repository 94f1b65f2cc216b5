#!/usr/bin/env python3
"""Measures the frame loop of the real executable under Xvfb: passes per second and process CPU
time for a game with empty Core.Update and Core.Draw, and the start-up time from exec to the first
Core.Update. Usage: bench/frame_loop.py [BUILD_DIR] [SECONDS] [ENGINE ARGUMENT...]: the engine
arguments choose the window, e.g. --scale 2 or --fullscreen (the screen is 2048 x 1536 then)."""
import os, shutil, subprocess, sys, tempfile, time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
engine_arguments = sys.argv[3:]
screen_size = "2048x1536x24" if engine_arguments else "1024x768x24"

GAME_LUA = """
Tovik = {} Utilities = {}
function Utilities.DuplicateGlobalTable() return {} end
Core = {}
local first, frames = nil, 0
local runFor = tonumber(Game:Argument(1))
function Core.Initialize(core) end
function Core.Update(core)
    if not first then
        first = Game.CurrentTime
        Game.Loggy:Write(string.format("first update at %.6f\\n", first))
    end
    frames = frames + 1
    if Game.CurrentTime - first >= runFor then
        Game.Loggy:Write(string.format("passes %d in %.6f\\n", frames - 1, Game.CurrentTime - first))
        Game:Quit()
    end
end
function Core.Draw(core, target) end
"""

work = tempfile.mkdtemp(prefix="tovik-bench.")
try:
    game = os.path.join(work, "game")
    shutil.copytree(os.path.join(build, "game"), game)
    with open(os.path.join(game, "Content/Lua/Game/Game.lua"), "w") as f:
        f.write(GAME_LUA)
    display = ":%d" % (90 + os.getpid() % 100)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", screen_size, "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    env = dict(os.environ, DISPLAY=display)
    started = time.monotonic()
    child = subprocess.Popen([os.path.join(game, "tovik"), str(seconds)] + engine_arguments, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    xvfb.terminate()
    log = open(os.path.join(game, "Logs/Script.log")).read()
    first = float(log.split("first update at ")[1].split()[0])
    passes, elapsed = log.split("passes ")[1].split(" in ")
    passes, elapsed = int(passes), float(elapsed)
    cpu = usage.ru_utime + usage.ru_stime
    wall = time.monotonic() - started
    print("exit status: %d" % os.waitstatus_to_exitcode(status))
    print("start-up, exec to first Core.Update: %.1f ms" % ((first - started) * 1000))
    print("passes per second: %.3f (%d passes in %.3f s)" % (passes / elapsed, passes, elapsed))
    print("process CPU time: %.3f s over %.3f s wall = %.2f%% of one core" % (cpu, wall, 100 * cpu / wall))
    print("process CPU per pass: %.3f ms" % (1000 * cpu / max(passes, 1)))
finally:
    shutil.rmtree(work)
