# Asked to end by the system (SIGTERM, SIGINT), the game ends as when its close button is pressed:
# exit code 0, options saved, the engine log closed with its last lines, and what the game printed
# in its standard output (a pipe or file, not a terminal) while it ran.
source "$(dirname "$0")/lib.sh" "$1"
OPTIONS="$GAME/Data/Game/Options.state"

if skipped_under_wine "POSIX signals"; then
    finish
    exit 0
fi

game_script <<EOF2
$GAME_PRELUDE
Core = {}
local frames = 0
function Core.Initialize(core) end
function Core.Update(core)
    frames = frames + 1
    if frames == 3 then
        Game.Options.EndedBy = os.getenv('TOVIK_SIGNAL')
        print('ready for ' .. Game.Options.EndedBy)
    end
end
EOF2

for SIGNAL in TERM INT; do
    echo "== SIG$SIGNAL"
    rm -f "$GAME"/Logs/*.log "$WORK/exit-code" "$WORK/seen"
    # The signal is sent once the printed line is in the output: it arrives while the game runs.
    cat > "$WORK/signal.sh" <<EOF2
TOVIK_SIGNAL=$SIGNAL "$GAME/tovik" > "$WORK/stdout.txt" 2>&1 & pid=\$!
seen=no
for i in \$(seq 600); do
    if grep -qxF "ready for $SIGNAL" "$WORK/stdout.txt"; then seen=yes; break; fi
    sleep 0.1
done
echo \$seen > "$WORK/seen"
kill -$SIGNAL \$pid
wait \$pid
echo \$? > "$WORK/exit-code"
EOF2
    timeout 90 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/signal.sh" > /dev/null 2>&1
    EXIT=$(cat "$WORK/exit-code" 2>/dev/null || echo none)
    if [ "$EXIT" = 0 ]; then pass "SIG$SIGNAL: exit code 0"; else fail "SIG$SIGNAL: exit code $EXIT"; fi
    [ "$(cat "$WORK/seen" 2>/dev/null)" = yes ] && pass "SIG$SIGNAL: the printed line was out while the game ran" ||
        { fail "SIG$SIGNAL: the printed line was not out while the game ran"; cat "$WORK/stdout.txt"; }
    grep -qaF "$SIGNAL" "$OPTIONS" && grep -qaF EndedBy "$OPTIONS" && pass "SIG$SIGNAL: the changed option was saved" ||
        fail "SIG$SIGNAL: the options file lacks the changed option"
    expect_log_end Tovik.log $'Running game...\nGame finished.\n'
done

finish
