# How the player chooses the window: the options file's WindowScale and FullScreen, the command
# line over them, and the start-up failures for values that cannot be used.
source "$(dirname "$0")/lib.sh" "$1"

echo "== the options file's defaults, and the command line over them"
set_options() {
    game_script <<EOF2
$GAME_PRELUDE
Core = {}
function Core.Initialize(core) $1 end
function Core.Update(core) Game:Quit() end
EOF2
    run_game
}
set_options 'Game.Options.WindowScale = 2 Game.Options.FullScreen = false'
expect_exit 0
XVFB_SIZE=1920x1080 run_game
expect_log Debug.log "Showing the game in a 1280 x 960 window (scale 2)."
XVFB_SIZE=1920x1080 run_game --scale 1
expect_log Debug.log "Showing the game in a 640 x 480 window (scale 1)."
echo "== a window scale too large for the desktop is made smaller"
run_game --scale 3
expect_log Debug.log "Showing the game in a 640 x 480 window (scale 1)."
set_options 'Game.Options.FullScreen = true'
run_game
expect_log Debug.log "Showing the game in full screen, 1024 x 768 (scale 1)."
set_options 'Game.Options.WindowScale = "2"'
run_game
expect_exit 1
expect_log_end Tovik.log "Couldn't initialize game.
WindowScale in $GAME/Data/Game/Options.state must be a number, not a String. (Invalid options file?)
"

echo "== a scale that is not a whole number from 1 to 16 ends the start"
for scale in 0 17 1.5 two; do
    run_game --scale "$scale"
    expect_exit 1
    expect_log_end Tovik.log "Couldn't initialize game.
The window scale given with --scale must be a whole number from 1 to 16, not '$scale'. (Invalid command line?)
"
done
finish
