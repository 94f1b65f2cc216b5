#!/usr/bin/env python3
"""Runs the real executable under Xvfb with one stage of N walking objects (bench/stage: a 40 x 30
view of 16 x 16 tiles, one shader, objects whose Update moves them through Location and whose Draw
fills a 16 x 16 rectangle) for a number of seconds, and prints passes per second and the process
CPU time per pass, measured from the first Core.Update to the last, and the longest gap between passes.
Usage: bench/stage_throughput.py [BUILD_DIR] [OBJECTS] [SECONDS] [copied|shared]
The last argument chooses how Utilities.DuplicateGlobalTable makes each script's environment: a
full copy of the globals (the default) or an empty table that reads through to them."""
import os, shutil, subprocess, sys, tempfile, time

DUPLICATE = {
    "copied": "function Utilities.DuplicateGlobalTable() local t = {} for k, v in pairs(_G) do t[k] = v end return t end",
    "shared": "function Utilities.DuplicateGlobalTable() return setmetatable({}, {__index = _G}) end",
}
here = os.path.dirname(os.path.abspath(__file__))

GAME_LUA = """
Tovik = {} Utilities = {}
DUPLICATE
Core = {}
local folder = Game.AbsolutePath .. "Content/Lua/Bench/"
local runFor = tonumber(Game:Argument(1))
ObjectCount = tonumber(Game:Argument(2))
ShaderPath = folder .. "Tint.lua"
local stage, origin, first, firstClock, passes = nil, nil, nil, nil, 0
-- The longest gap between two passes, and the gaps long enough to lose ticks (over 45 ms: the
-- timer keeps at most three pending).
local previous, longest, longestAt, lost = nil, 0, 0, 0
function Core.Initialize(core)
    Game:RegisterObject(folder .. "Walker.lua", "Walker")
    stage = Stage.Create(State.Create(), folder .. "Arena.lua")
    origin = Point.Create(0, 0)
end
function Core.Update(core)
    if not first then first, firstClock = Game.CurrentTime, os.clock() end
    if previous then
        local gap = Game.CurrentTime - previous
        if gap > longest then longest, longestAt = gap, passes end
        if gap > 0.045 then lost = lost + 1 end
    end
    previous = Game.CurrentTime
    stage:Update(Game.ElapsedTime)
    passes = passes + 1
    if Game.CurrentTime - first >= runFor then
        Game.Loggy:Write(string.format("passes %d in %.6f cpu %.6f longest %.6f over45 %d at %d\\n",
                                       passes - 1, Game.CurrentTime - first, os.clock() - firstClock,
                                       longest, lost, longestAt))
        Game:Quit()
    end
end
function Core.Draw(core, target) stage:Draw(target, origin) end
"""


def make_game(build, work, environments="copied"):
    """Writes the benchmark's game folder into work/game (the build's game with the bench stage)
    and returns its path."""
    game = os.path.join(work, "game")
    shutil.copytree(os.path.join(build, "game"), game)
    with open(os.path.join(game, "Content/Lua/Game/Game.lua"), "w") as f:
        f.write(GAME_LUA.replace("DUPLICATE", DUPLICATE[environments]))
    shutil.copytree(os.path.join(here, "stage"), os.path.join(game, "Content/Lua/Bench"))
    return game


def parse(log):
    """passes, elapsed, cpu, longest, slow, longestAt from the run's Script.log text, or None."""
    if "passes " not in log:
        return None
    fields = log.split("passes ")[1].split()
    return int(fields[0]), float(fields[2]), float(fields[4]), float(fields[6]), int(fields[8]), int(fields[10])


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    objects = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    environments = sys.argv[4] if len(sys.argv) > 4 else "copied"
    if environments not in ("copied", "shared"):
        sys.exit("environments must be 'copied' or 'shared'")
    work = tempfile.mkdtemp(prefix="tovik-stage.")
    try:
        game = make_game(build, work, environments)
        display = ":%d" % (90 + os.getpid() % 100)
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        env = dict(os.environ, DISPLAY=display)
        child = subprocess.Popen([os.path.join(game, "tovik"), str(seconds), str(objects)], env=env)
        _, status, _ = os.wait4(child.pid, 0)
        xvfb.terminate()
        result = parse(open(os.path.join(game, "Logs/Script.log")).read())
        if not result:
            print(open(os.path.join(game, "Logs/Tovik.log")).read())
            sys.exit("the game did not finish its run")
        passes, elapsed, cpu, longest, slow, longestAt = result
        print("exit status: %d" % os.waitstatus_to_exitcode(status))
        print("objects: %d (environments %s)" % (objects, environments))
        print("passes per second: %.3f (%d passes in %.3f s)" % (passes / elapsed, passes, elapsed))
        print("process CPU per pass: %.3f ms (%.2f%% of one core)" % (1000 * cpu / passes, 100 * cpu / elapsed))
        print("longest gap between passes: %.1f ms (before pass %d); gaps over 45 ms: %d" % (1000 * longest, longestAt, slow))
        with open("/proc/loadavg") as f:
            print("load average: %s" % " ".join(f.read().split()[:3]))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
