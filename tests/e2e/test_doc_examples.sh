# The README's and the guide's examples, taken from the documents as they stand now, run as
# written: game scripts in tovik-test, test files and snippets in tovik-test, the commands in a
# game folder (placeholders such as /path/to/tovik and mygame made real). Quotes of the demo are
# checked against its files; blocks marked ```lua fragment and the commands listed below with their
# reasons are not run. Any other block or command fails the test until it runs or is listed.
source "$(dirname "$0")/lib.sh" "$1"
REPO=$(cd "$(dirname "$0")/../.." && pwd)
EXAMPLES="$WORK/examples"
mkdir -p "$WORK/tools"
ln -s "$TOOLS/tovik-test" "$TOOLS/tovik-data" "$WORK/tools/"
export PATH="$WORK/tools:$PATH"

if python3 "$REPO/tests/tools/doc_examples.py" "$REPO" "$EXAMPLES" > "$WORK/blocks.txt"; then
    pass "every block is of a known kind, every quote is in the demo"
else
    fail "blocks of no known kind, or wrong quotes:"; grep FAIL "$WORK/blocks.txt"
fi

# The output of the last command run with `in_folder`, and its exit code.
in_folder() {
    OUT=$(cd "$1" && bash -c "$2" 2>&1)
    STATUS=$?
}
expect_status() {
    if [ "$STATUS" -eq "$1" ]; then pass "$2: exit $STATUS"; else fail "$2: exit $STATUS, expected $1"; printf '%s\n' "$OUT"; fi
}
expect_output() {
    if printf '%s\n' "$OUT" | grep -qF -- "$1"; then pass "output has: $1"; else fail "output lacks: $1"; printf '%s\n' "$OUT"; fi
}

# A tovik-test run over a folder: every test passes and at least one ran.
run_tests() {
    in_folder "$1" "tovik-test"
    expect_status 0 "$2"
    if printf '%s\n' "$OUT" | grep -qE '^[1-9][0-9]* passed, 0 failed$'; then pass "$2: all passed"; else fail "$2: $OUT"; fi
}

# A folder of the demo game with a Tests/ folder of its own (tovik-test runs what is in Tests/).
demo_copy() {
    cp -r "$GAME" "$1"
    rm -rf "$1/Tests"
    mkdir -p "$1/Tests"
}

echo "== whole game scripts run their frames"
for script in "$EXAMPLES"/game-*.lua; do
    [ -e "$script" ] || continue
    folder="$WORK/$(basename "$script" .lua)"
    demo_copy "$folder"
    cp "$script" "$folder/Content/Lua/Game/Game.lua"
    cat > "$folder/Tests/frames.lua" <<'EOF'
it("starts and runs its frames", function()
    expect(Frames.Run(100) >= 1).to_be(true)
end)
EOF
    run_tests "$folder" "$(basename "$script") as Game.lua"
done

echo "== snippets run inside a game"
folder="$WORK/snippets"
demo_copy "$folder"
for script in "$EXAMPLES"/snippet-*.lua; do
    [ -e "$script" ] || continue
    { echo "it(\"$(basename "$script")\", function()"; cat "$script"; echo "end)"; } > "$folder/Tests/$(basename "$script")"
done
run_tests "$folder" "the snippets"

# mygame: the game the README's test example is about, a player who walks right while the right
# arrow is held, with the recording it replays (right arrow in frames 1-3, Escape in frame 5).
MYGAME="$WORK/mygame"
mkdir -p "$MYGAME/Content/Lua/Game" "$MYGAME/Content/Fonts" "$MYGAME/Data/Game" "$MYGAME/Logs" "$MYGAME/Tests"
cp "$GAME/Content/Fonts/Font.pcx" "$MYGAME/Content/Fonts/"
cat > "$MYGAME/Content/Lua/Game/Game.lua" <<'EOF'
Tovik = {}
Utilities = {}
function Utilities.DuplicateGlobalTable() return setmetatable({}, { __index = _G }) end
Player = { x = 0 }
Core = {}
function Core.Initialize() end
function Core.Update()
    if Game.Input:KeyState(Key.ArrowRight) == ButtonState.Pressed then Player.x = Player.x + 1 end
end
EOF
python3 "$REPO/tests/tools/make_recording.py" "$MYGAME/Tests/walk-right.rec" 6 1:83 2:83 3:83 5:59
number=0
for script in "$EXAMPLES"/test-*.lua; do
    [ -e "$script" ] || continue
    number=$((number + 1))
    # The first is the one the README's command names.
    if [ $number -eq 1 ]; then cp "$script" "$MYGAME/Tests/walk.lua"; else cp "$script" "$MYGAME/Tests/example-$number.lua"; fi
done
echo "== test files run in mygame"
run_tests "$MYGAME" "the test examples"

# The demo's folder where the commands run, with the broken map the tovik-data example checks:
# the signature, version 1, a 300 x 400 size and 40 bytes of cells.
DEMO="$WORK/demo"
cp -r "$GAME" "$DEMO"
mkdir -p "$DEMO/Data/Levels"
python3 -c "import struct, sys; sys.stdout.buffer.write(struct.pack('<Iiii', 0x132231D0, 1, 300, 400) + bytes(40))" > "$DEMO/Data/Levels/one.map"
cp "$DEMO/Data/Game/Options.state" "$WORK/options-before.state"

echo "== commands"
number=0
while IFS= read -r command; do
    number=$((number + 1))
    key=$(printf '%s' "${command%%#*}" | sed 's/[[:space:]]*$//')
    case "$key" in
    "make run") echo "not run: $key: builds and plays the demo in a window (test_demo_play.sh plays it)" ;;
    "make test") echo "not run: $key: runs every test, this one included" ;;
    "./tovik --watch") echo "not run: $key: plays until the player quits (test_watch.sh drives it)" ;;
    "./tovik --scale 2" | "./tovik --fullscreen")
        echo "not run: $key: plays until the player quits (test_display_options.sh runs both)" ;;
    "make dist GAME=path/to/mygame" | "make dist" | "make dist-kit" | \
        "make dist-windows GAME=path/to/mygame" | "make dist-windows" | "make test-windows")
        echo "not run: $key: the Windows cross-build, about an hour cold (make test-windows is its own test)" ;;
    "make dist-linux GAME=path/to/mygame")
        echo "not run: $key: test_dist.sh runs it on a game of its own and checks the tarball" ;;
    "make dist-web GAME=path/to/mygame" | "make run-web" | "make test-web")
        echo "not run: $key: the web build, minutes cold, and a server that runs until stopped (make test-web packs and plays the pages)" ;;
    "TOVIK_RECORD=/tmp/run.rec ./tovik" | "TOVIK_REPLAY=/tmp/run.rec ./tovik")
        echo "not run: $key: a run the player ends (test_replay.sh records and replays runs)" ;;
    "luacheck --config /path/to/tovik/docs/tovik.luacheckrc Content/Lua")
        in_folder "$DEMO" "${command//\/path\/to\/tovik/$REPO}"
        expect_status 0 "$key" ;;
    "tovik-data dump Data/Game/Options.state > options.json")
        in_folder "$DEMO" "$command"
        expect_status 0 "$key"
        grep -qF '"format": "state"' "$DEMO/options.json" && pass "options.json holds the state" ||
            fail "options.json: $(head -c 200 "$DEMO/options.json")" ;;
    "tovik-data build options.json Data/Game/Options.state")
        in_folder "$DEMO" "$command"
        expect_status 0 "$key"
        cmp -s "$WORK/options-before.state" "$DEMO/Data/Game/Options.state" && pass "built back byte for byte" ||
            fail "the built options differ from the original" ;;
    "tovik-data check Data/Levels/one.map")
        in_folder "$DEMO" "$command"
        expect_status 1 "$key"
        # The output as the README shows it, its line breaks aside.
        shown=$(tr -s ' \n' '  ' < "$EXAMPLES/output-$number.txt" | sed 's/^ *//; s/ *$//')
        got=$(printf '%s' "$OUT" | tr -s ' \n' '  ' | sed 's/^ *//; s/ *$//')
        if [ -s "$EXAMPLES/output-$number.txt" ] && [ "$shown" = "$got" ]; then pass "the output the README shows"; else
            fail "the README shows: $shown"; echo "got: $got"; fi ;;
    "cd mygame && tovik-test")
        in_folder "$WORK" "$command"
        expect_status 0 "$key"
        expect_output " passed, 0 failed" ;;
    "tovik-test --folder mygame Tests/walk.lua")
        in_folder "$WORK" "$command"
        expect_status 0 "$key"
        expect_output "1 passed, 0 failed" ;;
    *) fail "a command that is neither run nor listed here: $command" ;;
    esac
done < "$EXAMPLES/commands.txt"

finish
