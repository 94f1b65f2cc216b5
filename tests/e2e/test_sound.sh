# Sound from the real executable: the silent driver without a sound card, and a synthesised tone
# played into ALSA's file plugin and measured by sox.
source "$(dirname "$0")/lib.sh" "$1"

tone_game() {
    game_script <<EOF2
$GAME_PRELUDE
Core = {}
local frame = 0
local tone
function Core.Initialize(core)
    tone = Sample.Create(22050, 22050, 1, SampleWave.Sine, 128, 120, {440})
end
function Core.Update(core)
    frame = frame + 1
    if frame == 1 then Game.Loggy:Write("voice " .. tone:Play(255, 128, 1000, false) .. "\n") end
    if frame == 100 then Game:Quit() end
end
EOF2
}

echo "== without a sound card the engine starts and plays silently"
tone_game
run_game
expect_exit 0
expect_log Tovik.log $'Sound initialized.\n'
expect_log Script.log $'voice 0\n'

echo "== a tone played into ALSA's file plugin has its frequency"
# Under Wine, Windows' sound system feeds ALSA in a format of its own, which read back neither as
# the Linux driver's raw samples nor through the capture's WAVE header.
if ! skipped_under_wine "the tone captured from Windows' sound system does not read back (see the comment)"; then
    cat > "$WORK/asound.conf" <<EOS
    pcm.null { type null }
    pcm.!default { type file slave.pcm "null" file "$WORK/out.raw" format "raw" }
EOS
    # ALSA's file plugin leaves a few bytes behind at exit, some from a plugin it has unloaded by
    # then: a sanitizer build walks those stacks the slow way so that the suppression of libasound
    # (tests/tools/lsan.supp) can see them.
    ALSA_CONFIG_PATH="$WORK/asound.conf" ASAN_OPTIONS="${ASAN_OPTIONS:-}:fast_unwind_on_malloc=0" run_game
    expect_exit 0
    expect_log Script.log $'voice 0\n'
    if [ -s "$WORK/out.raw" ]; then
        # The capture holds silence before and after the one-second tone: measure 0.8 s of the tone
        # in the left channel (stat would read the two channels as one interleaved signal).
        sox -t raw -e unsigned-integer -b 16 -c 2 -r 44100 "$WORK/out.raw" -n remix 1 silence 1 0.01 2% trim 0 0.8 stat \
            2> "$WORK/stat.txt"
        frequency=$(awk -F: '/Rough   frequency/ { gsub(/ /, "", $2); print $2 }' "$WORK/stat.txt")
        amplitude=$(awk -F: '/Maximum amplitude/ { gsub(/ /, "", $2); print $2 }' "$WORK/stat.txt")
        if [ -n "$frequency" ] && [ "$frequency" -ge 430 ] && [ "$frequency" -le 450 ]; then
            pass "captured tone at $frequency Hz"
        else
            fail "captured frequency '$frequency'"; cat "$WORK/stat.txt"
        fi
        python3 -c "import sys; sys.exit(0 if float('$amplitude') > 0.3 else 1)" &&
            pass "captured amplitude $amplitude" || fail "captured amplitude '$amplitude'"
    else
        fail "nothing was captured"
    fi
fi

finish
