# The options file from the outside: loaded at start, rewritten after a normal quit, untouched
# after a failed run, required to start, and never destroyed by a save that cannot be written.
source "$(dirname "$0")/lib.sh" "$1"
OPTIONS="$GAME/Data/Game/Options.state"

# state_file KEY=TYPE:VALUE...: the bytes of a state file holding these root entries (sorted).
state_file() {
    python3 - "$@" <<'EOP'
import struct, sys
def s(b): return struct.pack('<i', len(b)) + b
out = s(b'Table')
for entry in sorted(sys.argv[1:], key=lambda e: e.split('=', 1)[0].encode()):
    key, rest = entry.split('=', 1)
    kind, value = rest.split(':', 1)
    out += s(kind.encode())
    if kind == 'Boolean': out += bytes([value == 'true'])
    elif kind == 'Number': out += struct.pack('<d', float(value))
    else: out += s(value.encode())
    out += s(key.encode())
out += s(b'EndTable')
sys.stdout.buffer.write(out)
EOP
}

expect_file_is() {
    if cmp -s "$1" "$2"; then pass "$3"; else fail "$3"; xxd "$1" | head -20; fi
}

echo "== the demo options are loaded before Core.Initialize and rewritten with the script's changes"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core)
    Game.Loggy:Write('Script', 'additive=' .. tostring(Game.Options.EnableAdditiveBlending) ..
        ' translucent=' .. tostring(Game.Options.EnableTranslucentBlending) .. '\n')
end
function Core.Update(core)
    Game.Options.Volume = 0.5
    Game.Options.Name = 'Ann'
    Game.Options.EnableAdditiveBlending = false
    Game:Quit()
end
EOF2
state_file EnableAdditiveBlending=Boolean:true EnableTranslucentBlending=Boolean:true > "$WORK/demo.state"
expect_file_is "$OPTIONS" "$WORK/demo.state" "the demo game ships both blending options set"
run_game
expect_exit 0
expect_log Script.log $'additive=true translucent=true\n'
state_file EnableAdditiveBlending=Boolean:false EnableTranslucentBlending=Boolean:true \
    Volume=Number:0.5 Name=String:Ann > "$WORK/after.state"
expect_file_is "$OPTIONS" "$WORK/after.state" "options file rewritten byte for byte"
[ -z "$(find "$GAME/Data/Game" -name '*.tmp*')" ] && pass "no temporary file left" || fail "temporary file left"

echo "== options written by a finalizer while the script state closes reach the saved file"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
keeper = newproxy(true)
getmetatable(keeper).__gc = function() Game.Options.Closing = 'yes' end
function Core.Initialize(core) end
function Core.Update(core) Game:Quit() end
EOF2
run_game
expect_exit 0
state_file EnableAdditiveBlending=Boolean:false EnableTranslucentBlending=Boolean:true \
    Volume=Number:0.5 Name=String:Ann Closing=String:yes > "$WORK/closing.state"
expect_file_is "$OPTIONS" "$WORK/closing.state" "the finalizer's option is saved"

echo "== a failed run leaves the options file untouched"
cp "$OPTIONS" "$WORK/before.state"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) end
function Core.Update(core)
    Game.Options.Volume = 1
    error('broken')
end
EOF2
run_game
expect_exit 1
expect_file_is "$OPTIONS" "$WORK/before.state" "options file untouched"

echo "== a missing options file ends the start"
game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) Game.Loggy:Write('Script', 'initialized\n') end
function Core.Update(core) Game:Quit() end
EOF2
mv "$OPTIONS" "$WORK/moved.state"
run_game
expect_exit 1
expect_log_end Tovik.log "Couldn't initialize game.
$OPTIONS couldn't be opened. (Invalid permissions? Stuff like that?)
"
[ -e "$OPTIONS" ] && fail "a failed start wrote an options file" || pass "no options file written"
mv "$WORK/moved.state" "$OPTIONS"

echo "== malformed options files end the start with the loader's entry"
check_malformed() {
    printf "$1" > "$OPTIONS"
    run_game
    expect_exit 1
    expect_log_end Tovik.log "Couldn't initialize game.
$2
"
}
check_malformed '\005\000\000\000table\010\000\000\000EndTable' "Invalid file. (No header \`Table')"
check_malformed '\005\000\000\000Table\007\000\000\000Integer' "Invalid ID: Integer (Invalid file?)"
check_malformed '\005\000\000\000Table\006\000\000\000Number\000\000' "Invalid table. (Invalid file?)"
cp "$WORK/before.state" "$OPTIONS"

echo "== options that cannot be written at the end keep the old file"
if [ "$(id -u)" -eq 0 ] && mount --bind "$GAME/Data/Game" "$GAME/Data/Game" 2>/dev/null; then
    if mount -o remount,bind,ro "$GAME/Data/Game" 2>/dev/null; then
        game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) end
function Core.Update(core) Game.Options.Volume = 0.75 Game:Quit() end
EOF2
        run_game
        expect_exit 0
        expect_file_is "$OPTIONS" "$WORK/before.state" "options file kept on a read-only folder"
        expect_log stderr.log "$OPTIONS couldn't be opened. (Invalid permissions? Stuff like that?)"
    else
        echo "skipped: the folder could not be made read-only"
    fi
    umount "$GAME/Data/Game"
else
    echo "skipped: mounting is not allowed here"
fi

finish
