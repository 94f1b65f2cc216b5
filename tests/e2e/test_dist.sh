# Players' packages. A game of the test's own making (named, with an icon and the frame-rate line
# hidden, and with tests, a recording, tools and docs of its own that players must not get) is
# packed by `make dist-linux`; the tarball, unpacked alone in an empty folder, holds only the game,
# the engine and what players need, needs no library outside the allowlist but its own
# lib/libsndfile.so.1, and runs from there with LD_LIBRARY_PATH empty: its window has the game's
# name and icon and no frame-rate line; with another build of libsndfile in lib/, it runs on that.
# From the Windows build, the zip the same way under Wine.
source "$(dirname "$0")/lib.sh" "$1"
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)

# The game: a blue picture, and a line in Script.log once it is drawn; a tone at start, and a
# FLAC and a u-law WAV sound, which the engine reads through libsndfile (FLAC with the codec
# linked inside the library).
MINE="$WORK/Glow Folder"
mkdir -p "$MINE/Content/Lua/Game" "$MINE/Content/Sounds" "$MINE/Data/Game" "$MINE/Tests" "$MINE/tools" "$MINE/docs" "$MINE/Logs"
cp "$SOURCE/fuzz/corpus/sound/flac16.flac" "$SOURCE/fuzz/corpus/sound/ulaw.wav" "$MINE/Content/Sounds/"
cat > "$MINE/Content/Lua/Game/Game.lua" <<EOS
$GAME_PRELUDE
Core = {}
local tone, sounds
function Core.Initialize(core)
    tone = Sample.Create(22050, 22050, 1, SampleWave.Sine, 128, 120, {440})
    local folder = Game.AbsolutePath .. "Content/Sounds/"
    sounds = {Sample.Create(folder .. "flac16.flac"), Sample.Create(folder .. "ulaw.wav")}
    Game.Loggy:Write("sounds loaded\n")
end
local frames = 0
function Core.Update(core)
    if frames == 0 then Game.Loggy:Write("voice " .. tone:Play(255, 128, 1000, false) .. "\n") end
end
function Core.Draw(core, target)
    target:DrawPrimitive(Rectangle.Create(0, 0, 639, 479), PrimitiveMode.Filled, Graphics.MakeColor(20, 40, 200))
    frames = frames + 1
    if frames == 10 then Game.Loggy:Write("drawn\n") end
end
EOS
cat > "$MINE/Content/Game.xml" <<'EOS'
<?xml version="1.0"?>
<Game Name="Glow Berry" Version="1.2" Icon="Content/Icon.png" ShowFrameRate="false"/>
EOS
# A 16 x 8 icon: its top-left pixel opaque red, the rest half-transparent green.
python3 - "$MINE/Content/Icon.png" <<'EOP'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + b"".join(bytes((255, 0, 0, 255)) if (x, y) == (0, 0) else bytes((0, 200, 0, 128))
                                 for x in range(16)) for y in range(8))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 8, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
EOP
cp "$SOURCE_GAME_DIR/Data/Game/Options.state" "$SOURCE_GAME_DIR/Data/Game/Controls.xml" "$MINE/Data/Game/"
echo 'return {}' > "$MINE/Tests/smoke.lua"
echo 'not for players' > "$MINE/Data/Game/run.rec"
echo 'not for players' > "$MINE/tools/level-editor.sh"
echo 'not for players' > "$MINE/docs/notes.md"
echo 'old' > "$MINE/Logs/Tovik.log"

# check_listing PACKAGE_FOLDER EXE FILE...: the unpacked package holds exactly the game's Content/
# and Data/ (less its recording), an empty Logs/, Licences/ and the files named, nothing more.
check_listing() {
    local folder=$1 exe=$2
    shift 2
    (cd "$MINE" && find Content Data -type f ! -name '*.rec' | LC_ALL=C sort) > "$WORK/wanted.txt"
    printf '%s\n' "$@" >> "$WORK/wanted.txt"
    (cd "$folder" && find . -type f ! -path './Licences/*' | sed 's|^\./||' | LC_ALL=C sort) > "$WORK/got.txt"
    if diff <(LC_ALL=C sort "$WORK/wanted.txt") "$WORK/got.txt" > "$WORK/listing.diff"; then
        pass "the package holds the game, $exe and nothing else"
    else
        fail "the package's files differ from the list (< missing, > not wanted):"; cat "$WORK/listing.diff"
    fi
    if [ -d "$folder/Logs" ] && [ -z "$(ls -A "$folder/Logs")" ]; then pass "Logs/ is empty"; else fail "no empty Logs/"; fi
    local licences
    licences=$(ls "$folder/Licences" 2>/dev/null | wc -l)
    if [ "$licences" -ge 10 ] && grep -qi 'allegro' "$folder/Licences/liballegro4.4.txt"; then
        pass "Licences/ holds $licences licences"
    else
        fail "Licences/ holds $licences files"
    fi
}

if [ -n "${WINE_MODE:-}" ]; then
    BUILD=$(cd "$SOURCE_GAME_DIR/.." && pwd)
    echo "== packing the zip"
    VERSION=$(sed -n 's/.*engineVersion = "\([^"]*\)".*/\1/p' "$SOURCE/src/engine/Game.h")
    if bash "$SOURCE/scripts/windows/make-dist.sh" "$SOURCE" "$WORK/dist" "$VERSION" "$BUILD" "$MINE" > "$WORK/dist.txt" 2>&1; then
        pass "packed"
    else
        fail "the Windows packer failed"; cat "$WORK/dist.txt"; finish; exit 1
    fi
    ZIP="$WORK/dist/glowberry-1.2-windows-x86_64.zip"
    if [ -f "$ZIP" ]; then pass "named glowberry-1.2-windows-x86_64.zip"; else fail "no $ZIP: $(ls "$WORK/dist")"; finish; exit 1; fi
    mkdir "$WORK/players" && cp "$ZIP" "$WORK/players/" && (cd "$WORK/players" && unzip -q "$(basename "$ZIP")")
    PACKED="$WORK/players/glowberry-1.2-windows-x86_64"
    check_listing "$PACKED" glowberry.exe glowberry.exe README.txt Content/Fonts/Font.pcx
    if grep -q 'Glow Berry 1.2, made with Tovik' "$PACKED/README.txt"; then pass "the README names the game"; else fail "README: $(head -1 "$PACKED/README.txt")"; fi
    # The executable's resources: the icon group the library gives its window, holding the PNG.
    if wrestool -l "$PACKED/glowberry.exe" > "$WORK/resources.txt" 2>&1 &&
        grep -q "type=14 --name='ALLEGRO_ICON'" "$WORK/resources.txt" &&
        wrestool -x --raw --type=3 "$PACKED/glowberry.exe" | cmp -s - "$MINE/Content/Icon.png"; then
        pass "glowberry.exe carries the game's icon"
    else
        fail "glowberry.exe's resources: $(cat "$WORK/resources.txt")"
    fi
    echo "== glowberry.exe from the unpacked folder, from another working directory"
    # The stand-in that runs the engine under Wine (tests/windows/e2e-wine.sh) goes beside it.
    sed 's/tovik\.exe/glowberry.exe/g' "$WORK/game/tovik" > "$PACKED/tovik" && chmod +x "$PACKED/tovik"
    cat > "$WORK/play.sh" <<EOS
cd /
"$PACKED/tovik" & pid=\$!
for i in \$(seq 600); do grep -q drawn "$PACKED/Logs/Script.log" 2>/dev/null && break; sleep 0.1; done
window=\$(/usr/bin/xdotool search --onlyvisible --name '^Glow Berry\$' | head -1)
echo "\$window" > "$WORK/found.txt"
xprop -id "\$window" -notype 32c _NET_WM_ICON > "$WORK/icon.txt" 2>&1
/usr/bin/xwd -id "\$window" | convert xwd:- -depth 8 rgb:"$WORK/shot.rgb"
# Escape until the game has ended: a key pressed while Wine still hands the window over is lost.
for i in \$(seq 100); do kill -0 \$pid 2>/dev/null || break; /usr/bin/xdotool key Escape; sleep 0.2; done
wait \$pid
echo \$? > "$WORK/exit-code"
EOS
    PATH="$WORK/bin:$PATH" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/play.sh" > "$WORK/stdout.txt" 2>&1
    EXIT=$(cat "$WORK/exit-code" 2>/dev/null || echo none)
    if [ "$EXIT" = 0 ]; then pass "exit code 0"; else fail "exit code $EXIT"; cat "$WORK/stdout.txt"; fi
    GAME="$PACKED" expect_lines_in_order Tovik.log "Tovik, version *" "Game initialized." "Running game..." "Game finished."
    GAME="$PACKED" expect_lines_in_order Script.log "sounds loaded" "voice 0" "drawn"
    if [ -s "$WORK/found.txt" ]; then pass "xdotool finds the window by the name Glow Berry"; else fail "no window named Glow Berry"; fi
    # Wine gives the window the executable's icon scaled to its icon size: red first, then green.
    if grep -qE "_NET_WM_ICON = [0-9]+, [0-9]+, $((0xFFFF0000)), ($((0xFFFF0000)), )*$((0x8000C800))," "$WORK/icon.txt"; then
        pass "the window's _NET_WM_ICON is the game's icon ($(grep -oE '= [0-9]+, [0-9]+' "$WORK/icon.txt" | head -1))"
    else
        fail "_NET_WM_ICON: $(head -c 300 "$WORK/icon.txt")"
    fi
    if python3 - "$WORK/shot.rgb" <<'EOP'
import sys
data = open(sys.argv[1], 'rb').read()
assert len(data) == 640 * 480 * 3, len(data)
top = {data[i:i + 3] for i in range(0, 640 * 16 * 3, 3)}
print("  colours in the top rows: %s" % sorted(top))
sys.exit(0 if top == {bytes((20, 40, 200))} else 1)
EOP
    then pass "no frame-rate line"; else fail "something is drawn over the game's top rows"; fi
    finish
    exit 0
fi

echo "== packing the tarball (make dist-linux)"
if make -C "$SOURCE" dist-linux GAME="$MINE" DIST="$WORK/dist" JOBS=4 > "$WORK/dist.txt" 2>&1; then
    pass "make dist-linux"
else
    fail "make dist-linux failed"; tail -30 "$WORK/dist.txt"; finish; exit 1
fi
TARBALL="$WORK/dist/glowberry-1.2-linux-x86_64.tar.gz"
if [ -f "$TARBALL" ]; then pass "named glowberry-1.2-linux-x86_64.tar.gz"; else fail "no $TARBALL: $(ls "$WORK/dist")"; finish; exit 1; fi

echo "== the demo without GAME, as before: tovik-<version>, without its Tests/"
if make -C "$SOURCE" dist-linux DIST="$WORK/demo" JOBS=4 > "$WORK/demo.txt" 2>&1 &&
    tar -tzf "$WORK"/demo/tovik-*-linux-x86_64.tar.gz > "$WORK/demo-files.txt"; then
    if grep -q '^tovik-[0-9.]*-linux-x86_64/tovik$' "$WORK/demo-files.txt" &&
        grep -q '/Content/Lua/Game/Game.lua$' "$WORK/demo-files.txt" && ! grep -q '/Tests/' "$WORK/demo-files.txt"; then
        pass "the demo's tarball is $(basename "$WORK"/demo/*.tar.gz)"
    else
        fail "the demo's tarball holds: $(head -20 "$WORK/demo-files.txt")"
    fi
    # The title screen greets in a TrueType face the build copies in; the package brings it along.
    if grep -q '/Content/Fonts/DejaVuSans.ttf$' "$WORK/demo-files.txt" &&
        grep -q '/Licences/fonts-dejavu-core.txt$' "$WORK/demo-files.txt"; then
        pass "the demo's tarball holds its TrueType face and the face's licence"
    else
        fail "the demo's tarball lacks Content/Fonts/DejaVuSans.ttf or its licence"
    fi
else
    fail "make dist-linux without GAME failed"; tail -20 "$WORK/demo.txt"
fi

echo "== a game the packer refuses, with the reason"
# TEXT OF Content/Game.xml | what the refusal says
while IFS='|' read -r text reason; do
    mkdir -p "$WORK/refused/Content"
    printf '%b' "$text" > "$WORK/refused/Content/Game.xml"
    if python3 "$SOURCE/scripts/dist/game-info.py" "$WORK/refused" > "$WORK/refusal.txt" 2>&1; then
        fail "packed a game whose Game.xml is $text"
    elif grep -qF "$WORK/refused/Content/Game.xml: $reason" "$WORK/refusal.txt"; then
        pass "refused: $reason"
    else
        fail "the refusal of $text says: $(cat "$WORK/refusal.txt")"
    fi
done <<'CASES'
<Game Name="x">\n</Gam>|line 2: mismatched tag
<Game Name="x" Icon="../../etc/passwd"/>|the icon ../../etc/passwd is outside the game folder
<Game Name="x" Icon="Content/Game.xml"/>|the icon Content/Game.xml is not a PNG picture
<Game Name="+++"/>|the Name "+++" has no letter or digit to name the files after
<Game ShowFramerate="false"/>|unknown attribute ShowFramerate
CASES

# Unpacked in a folder that holds only the tarball.
mkdir "$WORK/players" && cp "$TARBALL" "$WORK/players/" && tar -C "$WORK/players" -xzf "$TARBALL"
PACKED="$WORK/players/glowberry-1.2-linux-x86_64"
# The game brings no font: the default one goes in.
check_listing "$PACKED" glowberry glowberry glowberry.sh glowberry.desktop README.txt Content/Fonts/Font.pcx \
    lib/libsndfile.so.1
if grep -q '^Icon=Content/Icon.png$' "$PACKED/glowberry.desktop" && grep -q '^Name=Glow Berry$' "$PACKED/glowberry.desktop"; then
    pass "the desktop entry has the game's name and icon"
else
    fail "the desktop entry: $(cat "$PACKED/glowberry.desktop")"
fi
GLIBC=$(objdump -T "$PACKED/glowberry" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -1)
if grep -q "GNU C library $GLIBC or" "$PACKED/README.txt"; then pass "the README says it needs glibc $GLIBC"; else fail "the README does not name glibc $GLIBC"; fi

echo "== the libraries the executable needs"
# The C library, X11 and what it stands on, and ALSA: every current desktop has them. Besides
# those, libsndfile (LGPL), shared so that players can replace it: the package's own copy in lib/.
allowed='linux-vdso|ld-linux-x86-64|libc|libm|libmvec|libpthread|libdl|librt|libX11|libXext|libXcursor|libXpm|libXxf86vm|libXrender|libXfixes|libxcb|libXau|libXdmcp|libbsd|libmd|libasound'
# check_ldd FILE: what ldd lists for FILE, with LD_LIBRARY_PATH empty, is the allowlist and the
# package's own libsndfile only.
check_ldd() {
    LD_LIBRARY_PATH= ldd "$1" > "$WORK/ldd.txt"
    local outside
    outside=$(grep -v "^[[:space:]]*libsndfile\.so\.1 => $PACKED/lib/libsndfile\.so\.1 " "$WORK/ldd.txt" |
        awk '{print $1}' | sed 's|.*/||; s/\.so.*//' | grep -vxE "$allowed" || true)
    if [ -z "$outside" ] && ! grep -q 'not found' "$WORK/ldd.txt"; then
        pass "ldd $(basename "$1") lists only allowed system libraries and lib/ ($(wc -l < "$WORK/ldd.txt") entries)"
    else
        fail "ldd $(basename "$1"): libraries outside the allowlist: $outside"; cat "$WORK/ldd.txt"
    fi
}
check_ldd "$PACKED/glowberry"
if grep -q "libsndfile\.so\.1 => $PACKED/lib/libsndfile\.so\.1 " "$WORK/ldd.txt" &&
    [ "$(readelf -d "$PACKED/glowberry" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')" = '$ORIGIN/lib' ]; then
    pass "libsndfile resolves to the package's lib/ through the run path \$ORIGIN/lib"
else
    fail "libsndfile does not resolve to lib/: $(grep sndfile "$WORK/ldd.txt"; readelf -d "$PACKED/glowberry" | grep -i path)"
fi
check_ldd "$PACKED/lib/libsndfile.so.1"
# Nothing but libsndfile's own calls come out of it: the codecs inside it are its own.
exported=$(nm -D --defined-only "$PACKED/lib/libsndfile.so.1" | awk '$2 != "A" {print $3}' | grep -v '^sf_' || true)
if [ -z "$exported" ]; then pass "lib/libsndfile.so.1 exports sf_ calls only"; else fail "lib/libsndfile.so.1 also exports: $(echo $exported | head -c 300)"; fi
if grep -q 'LGPL' "$PACKED/Licences/libsndfile1.txt" && grep -q 'replace lib/libsndfile.so.1' "$PACKED/README.txt"; then
    pass "libsndfile's licence is in Licences/ and the README says it may be replaced"
else
    fail "no libsndfile licence or no word on replacing it in the README"
fi

# play FOLDER: starts the game through its launcher from another working directory with
# LD_LIBRARY_PATH empty; once it has drawn, records the window's name and icon property and a
# picture of the window, then presses Escape. Sets EXIT.
play() {
    cat > "$WORK/play.sh" <<EOS
cd /
LD_LIBRARY_PATH= "$1/glowberry.sh" & pid=\$!
for i in \$(seq 300); do grep -q drawn "$1/Logs/Script.log" 2>/dev/null && break; sleep 0.1; done
window=\$(xdotool search --onlyvisible --name . | head -1)
xdotool getwindowname "\$window" > "$WORK/title.txt"
xprop -id "\$window" -notype 32c _NET_WM_ICON > "$WORK/icon.txt" 2>&1
xwd -id "\$window" | convert xwd:- -depth 8 rgb:"$WORK/shot.rgb"
xdotool search --name "^Glow Berry\$" > "$WORK/found.txt"
xdotool key --window "\$window" Escape
wait \$pid
echo \$? > "$WORK/exit-code"
EOS
    rm -f "$WORK/exit-code" "$WORK/title.txt" "$WORK/icon.txt" "$WORK/shot.rgb" "$1"/Logs/*.log
    PATH="$WORK/bin:$PATH" timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/play.sh" > "$WORK/stdout.txt" 2>&1
    EXIT=$(cat "$WORK/exit-code" 2>/dev/null || echo none)
}
# top_is_blue: the picture's top rows, where the frame-rate line is drawn, hold the game's blue only.
top_is_blue() {
    python3 - "$WORK/shot.rgb" <<'EOP'
import sys
data = open(sys.argv[1], 'rb').read()
assert len(data) == 640 * 480 * 3, len(data)
top = {data[i:i + 3] for i in range(0, 640 * 16 * 3, 3)}
print("  colours in the top rows: %s" % sorted(top))
sys.exit(0 if top == {bytes((20, 40, 200))} else 1)
EOP
}

echo "== the unpacked game, through its launcher, on a system with no sound device"
: > "$WORK/no-devices.conf"
ALSA_CONFIG_PATH="$WORK/no-devices.conf" play "$PACKED"
if [ "$EXIT" = 0 ]; then pass "exit code 0"; else fail "exit code $EXIT"; cat "$WORK/stdout.txt"; fi
GAME="$PACKED" expect_lines_in_order Tovik.log "Tovik, version *" "Sound initialized." "Game initialized." \
    "Running game..." "Game finished."
GAME="$PACKED" expect_lines_in_order Script.log "sounds loaded" "voice 0" "drawn"
if [ "$(cat "$WORK/title.txt")" = "Glow Berry" ] && [ -s "$WORK/found.txt" ]; then
    pass "xdotool finds the window by the name Glow Berry"
else
    fail "the window's name: $(cat "$WORK/title.txt" 2>/dev/null)"
fi
# 16, 8, then the pixels as ARGB: the first opaque red, the next half-transparent green.
if grep -q "_NET_WM_ICON = 16, 8, $((0xFFFF0000)), $((0x8000C800))," "$WORK/icon.txt"; then
    pass "the window's _NET_WM_ICON is the game's icon"
else
    fail "_NET_WM_ICON: $(head -c 300 "$WORK/icon.txt")"
fi
if top_is_blue; then pass "no frame-rate line"; else fail "something is drawn over the game's top rows"; fi

echo "== the same package with a broken Game.xml: the defaults, and the file named in Debug.log"
echo "   (with a sound device, ALSA's file plugin: the engine's own ALSA driver plays the tone into it)"
printf '<Game Name="Glow Berry"\n   ShowFrameRate="false">\n</Gme>\n' > "$PACKED/Content/Game.xml"
cat > "$WORK/asound.conf" <<EOS
pcm.null { type null }
pcm.!default { type file slave.pcm "null" file "$WORK/out.raw" format "raw" }
EOS
ALSA_CONFIG_PATH="$WORK/asound.conf" play "$PACKED"
played=$(python3 -c "import sys; d = open(sys.argv[1], 'rb').read(); print(sum(1 for i in range(0, len(d) - 1, 2) if abs(int.from_bytes(d[i:i + 2], 'little') - 32768) > 8000))" "$WORK/out.raw" 2>/dev/null || echo 0)
if [ "$played" -gt 1000 ]; then pass "the tone reached ALSA ($played loud samples)"; else fail "no tone reached ALSA ($played loud samples)"; fi
if [ "$EXIT" = 0 ]; then pass "exit code 0"; else fail "exit code $EXIT"; cat "$WORK/stdout.txt"; fi
if [ "$(cat "$WORK/title.txt")" = "Tovik" ]; then pass "the window is named Tovik"; else fail "the window's name: $(cat "$WORK/title.txt")"; fi
if ! top_is_blue; then pass "the frame-rate line is drawn"; else fail "no frame-rate line without a valid Game.xml"; fi
if grep -qF "$PACKED/Content/Game.xml: line 3: Error reading end tag; the file is ignored." "$PACKED/Logs/Debug.log"; then
    pass "Debug.log names the file and its line"
else
    fail "Debug.log: $(cat "$PACKED/Logs/Debug.log")"
fi
GAME="$PACKED" expect_lines_in_order Tovik.log "Tovik, version *" "Allegro initialized (version *" "Game initialized." "Running game..." "Game finished."

echo "== lib/libsndfile.so.1 replaced by another build of it (Debian's): the game runs on that"
debian_sndfile=$(ldconfig -p | sed -n 's/.*libsndfile\.so\.1 (libc6,x86-64) => //p' | head -1)
cp -L "$debian_sndfile" "$PACKED/lib/libsndfile.so.1"
LD_LIBRARY_PATH= ldd "$PACKED/glowberry" > "$WORK/ldd.txt"
if [ -n "$debian_sndfile" ] && cmp -s "$PACKED/lib/libsndfile.so.1" "$debian_sndfile" &&
    grep -q "libsndfile\.so\.1 => $PACKED/lib/libsndfile\.so\.1 " "$WORK/ldd.txt"; then
    pass "the executable takes the replaced lib/libsndfile.so.1"
else
    fail "the replaced libsndfile is not the one taken: $(grep sndfile "$WORK/ldd.txt")"
fi
ALSA_CONFIG_PATH="$WORK/no-devices.conf" play "$PACKED"
if [ "$EXIT" = 0 ]; then pass "exit code 0"; else fail "exit code $EXIT"; cat "$WORK/stdout.txt"; fi
GAME="$PACKED" expect_lines_in_order Tovik.log "Tovik, version *" "Sound initialized." "Game initialized." \
    "Running game..." "Game finished."
GAME="$PACKED" expect_lines_in_order Script.log "sounds loaded" "drawn"

echo "== the build's own engine with a 300 x 40 icon: shown at 150 x 20, within 256 x 256"
cp -r "$MINE/Content" "$MINE/Data" "$GAME/"
python3 - "$GAME/Content/Icon.png" <<'EOP'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + bytes((0, 0, 255, 255)) * 300 for y in range(40))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 300, 40, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
EOP
cat > "$WORK/big.sh" <<EOS
"$GAME/tovik" & pid=\$!
for i in \$(seq 300); do grep -q drawn "$GAME/Logs/Script.log" 2>/dev/null && break; sleep 0.1; done
window=\$(xdotool search --onlyvisible --name '^Glow Berry\$' | head -1)
xprop -id "\$window" -notype 32c _NET_WM_ICON > "$WORK/icon.txt" 2>&1
xdotool key --window "\$window" Escape
wait \$pid
EOS
PATH="$WORK/bin:$PATH" timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/big.sh" > "$WORK/stdout.txt" 2>&1
if grep -q "_NET_WM_ICON = 150, 20, $((0xFF0000FF)), " "$WORK/icon.txt"; then
    pass "the window's icon is the picture at half its size"
else
    fail "_NET_WM_ICON: $(head -c 200 "$WORK/icon.txt")"; cat "$WORK/stdout.txt"
fi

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
python3 "$WORK/desktop_exec.py" "$PACKED/glowberry.desktop" & pid=\$!
for i in \$(seq 300); do grep -q "Running game" "$PACKED/Logs/Tovik.log" 2>/dev/null && break; sleep 0.1; done
kill \$pid 2>/dev/null
wait \$pid
EOS
rm -f "$PACKED"/Logs/*.log
PATH="$WORK/bin:$PATH" timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/desktop.sh" > "$WORK/stdout.txt" 2>&1
GAME="$PACKED" expect_lines_in_order Tovik.log "Tovik, version *" "Running game..."
finish
