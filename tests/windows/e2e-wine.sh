# Sourced by tests/e2e/lib.sh when the game folder holds tovik.exe: the end-to-end tests then run
# the Windows build under Wine, unchanged. What differs is kept here:
# - each test has its own Wine prefix, hard-linked from one made once beside the game folder (a
#   fresh one takes about 20 s; only the registry files, which Wine rewrites, are copied);
# - "$GAME/tovik" is a script that runs tovik.exe through scripts/windows/wine.sh, from whatever
#   folder it was copied to, and when it ends turns what the tests read into the Linux form: log
#   lines end with LF, and the game folder's Windows name ("Z:\tmp\...\game\") is written as the
#   Linux path. A start-up failure's text, which Windows shows in a message box, goes to the
#   standard output there and is recorded where the Linux tests' xmessage stand-in puts it. The
#   Wine session ends with each run, so that every run gets the display it was started on;
# - Wine opens the window centred on the screen, where the tests expect it at the top left.
#   Stand-ins in $WORK/bin make the screen look that way: `xwd` shoots the screen with the window
#   moved to (0, 0), and `xdotool mousemove X Y` goes to (X, Y) in the window. The window itself
#   stays: the library takes a window's place only from moves made while it is active, and mouse
#   positions kept the old offset after a move from outside. Wine also shows the window well
#   before the game runs: a search through the xdotool stand-in waits for "Running game...";
# - $TOOLS holds stand-ins that run tovik-test.exe and tovik-data.exe the same way.
# Cases that cannot pass under Wine say so with skipped_under_wine and a reason.
WINE_MODE=1
WINE_SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts/windows" && pwd)
WINE_TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WINE_TEMPLATE="$(dirname "$SOURCE_GAME_DIR")/wine-prefix-template"
if ! bash "$WINE_SCRIPTS/wine-prefix.sh" "$WINE_TEMPLATE"; then
    echo "FAIL: the Wine prefix could not be made"
    exit 1
fi
export WINEPREFIX="$WORK/prefix"
cp -al "$WINE_TEMPLATE" "$WINEPREFIX"
for registry in "$WINE_TEMPLATE"/*.reg; do
    rm "$WINEPREFIX/${registry##*/}"
    cp "$registry" "$WINEPREFIX/"
done
trap 'timeout 20 wineserver -k 2>/dev/null; rm -rf "$WORK"' EXIT
export WINE_SCRIPTS WINE_TESTS XMESSAGE_TEXT="$WORK/xmessage.txt" WINE_READY="$WORK/wine-window-ready"

cat > "$GAME/tovik" <<'EOS'
#!/usr/bin/env bash
# Runs tovik.exe from this folder under Wine (see tests/windows/e2e-wine.sh).
here=$(cd "$(dirname "$0")" && pwd)
output=$(mktemp "${TMPDIR:-/tmp}/tovik-wine-output.XXXXXX")
rm -f "$WINE_READY"
source "$WINE_TESTS/start.sh"
start_game "$here" "$output" "$WINE_SCRIPTS/wine.sh" "$here/tovik.exe" "$@"
mover=
if [ -n "${DISPLAY:-}" ]; then
    # Once the window is shown and the game runs, the xdotool stand-in may hand the window out
    # (keys sent while Wine still starts the game would be lost).
    (timeout 120 /usr/bin/xdotool search --sync --onlyvisible --name '^Tovik$' > /dev/null 2>&1
        for _ in $(seq 1200); do
            grep -qF "Running game..." "$here/Logs/Tovik.log" 2>/dev/null && break
            sleep 0.1
        done
        touch "$WINE_READY") > /dev/null 2>&1 &
    mover=$!
fi
trap 'kill "$GAME_PID" 2>/dev/null' TERM INT
code=
while [ -z "$code" ]; do
    wait "$GAME_PID"
    code=$?
    kill -0 "$GAME_PID" 2>/dev/null && code=
done
[ -n "$mover" ] && pkill -P "$mover" 2>/dev/null; [ -n "$mover" ] && kill "$mover" 2>/dev/null
rm -f "$WINE_READY"
# The Wine session ends with the game: a later run in this prefix, on another display or on none,
# would otherwise join it and get its desktop (its size, or no window at all).
# -k does not wait for the server to go: a run started meanwhile would join it and be killed.
timeout 20 wineserver -k 2>/dev/null; timeout 20 wineserver -w 2>/dev/null
python3 - "$here" "$output" "$here"/Logs/*.log <<'EOP'
import sys
folder = sys.argv[1]
linux = folder.encode()
names = [b'Z:' + linux.replace(b'/', b'\\'), b'Z:' + linux]
for path in sys.argv[2:]:
    try:
        data = open(path, 'rb').read()
    except OSError:
        continue
    data = data.replace(b'\r\n', b'\n')
    for name in names:
        data = data.replace(name + b'\\', linux + b'/').replace(name, linux)
    open(path, 'wb').write(data)
EOP
cat "$output"
if grep -q "Tovik could not be initialized!" "$output"; then
    sed -n '/Tovik could not be initialized!/,$p' "$output" > "$XMESSAGE_TEXT"
fi
rm -f "$output"
exit "$code"
EOS
chmod +x "$GAME/tovik"

cat > "$WORK/bin/xdotool" <<EOS
#!/usr/bin/env bash
# A window search waits until the game started by the stand-in runs (or no stand-in runs, given
# a moment to start); \`mousemove X Y\` is taken relative to the game's window.
real=/usr/bin/xdotool
case "\${1:-}" in
search)
    for i in \$(seq 1200); do
        [ -e "$WINE_READY" ] && break
        [ "\$i" -gt 20 ] && ! pgrep -f "bash $WORK/[^ ]*/tovik( |\$)" > /dev/null && break
        sleep 0.1
    done ;;
mousemove)
    # Also "mousemove X Y" followed by more commands in the same call (mousedown 1, say).
    if [ \$# -ge 3 ] && [[ \$2\$3 =~ ^[0-9]+\$ ]]; then
        window=\$(\$real search --onlyvisible --name '^Tovik\$' 2>/dev/null | head -1)
        if [ -n "\$window" ]; then
            eval "\$(\$real getwindowgeometry --shell "\$window")"
            exec \$real mousemove \$((\$2 + X)) \$((\$3 + Y)) "\${@:4}"
        fi
    fi ;;
esac
exec \$real "\$@"
EOS
chmod +x "$WORK/bin/xdotool"

cat > "$WORK/bin/xwd" <<'EOS'
#!/usr/bin/env bash
# The screen as the tests expect it: the game's window at the top left, black around it.
window=$(/usr/bin/xdotool search --onlyvisible --name '^Tovik$' 2>/dev/null | head -1)
[ -n "$window" ] || exec /usr/bin/xwd "$@"
eval "$(/usr/bin/xdotool getwindowgeometry --shell "$window")"
read -r screenWidth screenHeight < <(/usr/bin/xdotool getdisplaygeometry)
/usr/bin/xwd "$@" | convert xwd:- -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -background black \
    -extent "${screenWidth}x${screenHeight}" xwd:-
EOS
chmod +x "$WORK/bin/xwd"

# The tools run the same way: tovik-test.exe and tovik-data.exe under Wine, their output in the
# Linux form (lines end with LF).
WINE_BUILD=$TOOLS
TOOLS="$WORK/tools-wine"
mkdir -p "$TOOLS"
for tool in tovik-test tovik-data; do
    cat > "$TOOLS/$tool" <<EOS
#!/usr/bin/env bash
"$WINE_SCRIPTS/wine.sh" "$WINE_BUILD/$tool.exe" "\$@" 2> >(tr -d '\r' >&2) | tr -d '\r'
code=\${PIPESTATUS[0]}
# A session begun without a display has no desktop for a later game's window (the library then
# fails to start): it ends with the tool.
# -k does not wait for the server to go: a run started meanwhile would join it and be killed.
timeout 20 wineserver -k 2>/dev/null; timeout 20 wineserver -w 2>/dev/null
exit "\$code"
EOS
    chmod +x "$TOOLS/$tool"
done
