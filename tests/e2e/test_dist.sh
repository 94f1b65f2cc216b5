# The tarball of `make dist`: unpacked in an empty folder, it runs the demo game from there,
# started through its launcher from another working directory, and through its desktop entry.
# From the Windows build, its zip the same way under Wine.
source "$(dirname "$0")/lib.sh" "$1"
BUILD=$(cd "$SOURCE_GAME_DIR/.." && pwd)

# pack PATTERN: builds the dist target and unpacks the package matching PATTERN in the build's
# dist/ (a tarball or a zip) into an empty folder, which becomes $GAME.
pack() {
    echo "== packing"
    if ! cmake --build "$BUILD" --target dist > "$WORK/dist.txt" 2>&1; then
        cat "$WORK/dist.txt"
        fail "the dist target failed"
        finish
    fi
    local package
    package=$(ls "$BUILD"/dist/$1)
    pass "packed $(basename "$package")"
    mkdir "$WORK/unpacked"
    case $package in
    *.zip) (cd "$WORK/unpacked" && unzip -q "$package") ;;
    *) tar -C "$WORK/unpacked" -xzf "$package" ;;
    esac
    GAME=$(ls -d "$WORK"/unpacked/tovik-*)
}
# expect_packed FILE...: the unpacked folder has each file, and an empty Logs/.
expect_packed() {
    local wanted
    for wanted in "$@"; do
        if [ -e "$GAME/$wanted" ]; then pass "has $wanted"; else fail "lacks $wanted"; fi
    done
    if [ -z "$(ls -A "$GAME/Logs")" ]; then pass "Logs/ is empty"; else fail "Logs/ holds $(ls "$GAME/Logs")"; fi
}

# The Windows build's zip, under Wine: unpacked in an empty folder, it has the game, the docs and
# the tools, and runs the demo from there, started from another working directory.
if [ -n "${WINE_MODE:-}" ]; then
    pack 'tovik-*-windows-x86_64.zip'
    expect_packed tovik.exe README.txt Content/Fonts/Font.pcx Content/Lua/Game/Game.lua Data/Game/Options.state \
        docs/api.md docs/tovik.d.lua docs/tovik.luacheckrc tools/tovik-data.exe tools/tovik-test.exe
    if "$WINE_SCRIPTS/wine.sh" "$GAME/tools/tovik-data.exe" check "$GAME/Data/Game/Options.state" > "$WORK/check.txt" 2>&1; then
        pass "the packed tovik-data.exe runs"
    else
        fail "the packed tovik-data.exe: $(cat "$WORK/check.txt")"
    fi
    # That Wine session had no display; the game's needs one of its own (see the tool stand-ins).
    timeout 20 wineserver -k 2>/dev/null
    echo "== tovik.exe from the unpacked folder, started from another working directory"
    # The stand-in that runs tovik.exe under Wine (tests/windows/e2e-wine.sh) goes beside it.
    cp "$WORK/game/tovik" "$GAME/tovik"
    cd / && RUN_FROM="$GAME" run_game --quit-after 30
    cd - > /dev/null
    expect_exit 0
    expect_lines_in_order Tovik.log "Tovik, version *" "Game initialized." "Running game..." "Game finished."
    finish
    exit 0
fi

pack 'tovik-*-linux-*.tar.gz'
expect_packed tovik tovik.sh tovik.desktop README.txt Content/Fonts/Font.pcx Content/Lua/Game/Game.lua \
    Data/Game/Options.state docs/api.md docs/tovik.d.lua docs/tovik.luacheckrc tools/tovik-data
if "$GAME/tools/tovik-data" check "$GAME/Data/Game/Options.state" > "$WORK/check.txt"; then
    pass "the packed tovik-data runs"
else
    fail "the packed tovik-data: $(cat "$WORK/check.txt")"
fi

echo "== the launcher, from another working directory"
export NOT_BLANK='
pixels = [data[i:i + 3] for i in range(0, len(data), 3)]
lit = sum(1 for p in pixels if p != bytes(3))
print("  %d colours, %d pixels not black" % (len(set(pixels)), lit))
ok = len(set(pixels)) >= 3 and lit >= 1000'
cat > "$WORK/shoot.sh" <<EOS
cd /
"$GAME/tovik.sh" & pid=\$!
source "$WORK/waits.sh"
LOGS="$GAME/Logs" # the unpacked game's
if focus_game; then
    shoot_until shot "\$NOT_BLANK"
    hold_until_exit Escape
fi
wait \$pid
echo \$? > "$WORK/exit-code"
EOS
PATH="$WORK/bin:$PATH" timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/shoot.sh" > "$WORK/stdout.txt" 2>&1
EXIT=$(cat "$WORK/exit-code" 2>/dev/null || echo none)
if [ "$EXIT" = 0 ]; then pass "exit code 0"; else fail "exit code $EXIT"; cat "$WORK/stdout.txt"; fi
expect_lines_in_order Tovik.log "Tovik, version *" "Game initialized." "Running game..." "Game finished."
expect_log_end Tovik.log $'Game finished.\n'
check_shot "the screenshot is not blank" "$NOT_BLANK"

echo "== the desktop entry"
# Its Exec line read as a desktop reads it (the string escape \\, quoting, the field code %k for
# the entry's own path), then run: the process becomes the game through the launcher's execs.
cat > "$WORK/desktop_exec.py" <<'EOP'
import os, sys
path = sys.argv[1]
line = [l for l in open(path) if l.startswith('Exec=')][0][5:].rstrip('\n').replace('\\\\', '\\')
args, current, quoted, started, i = [], '', False, False, 0
while i < len(line):
    c = line[i]
    if quoted and c == '\\' and i + 1 < len(line):
        current += line[i + 1]; i += 2; continue
    if c == '"':
        quoted, started = not quoted, True
    elif c == ' ' and not quoted:
        if started or current: args.append(current)
        current, started = '', False
    else:
        current += c
    i += 1
if started or current: args.append(current)
args = [a.replace('%%', '\x01').replace('%k', path).replace('\x01', '%') for a in args]
os.execvp(args[0], args)
EOP
cat > "$WORK/desktop.sh" <<EOS
cd /tmp
python3 "$WORK/desktop_exec.py" "$GAME/tovik.desktop" & pid=\$!
for i in \$(seq 600); do grep -q "Running game" "$GAME/Logs/Tovik.log" 2>/dev/null && break; sleep 0.1; done
kill \$pid 2>/dev/null
wait \$pid
EOS
rm -f "$GAME"/Logs/*.log
PATH="$WORK/bin:$PATH" timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/desktop.sh" > "$WORK/stdout.txt" 2>&1
expect_lines_in_order Tovik.log "Tovik, version *" "Running game..."
finish
