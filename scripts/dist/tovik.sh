#!/bin/sh
# Starts the game in this folder, from wherever it is called (a menu, a file manager, a shell).
here=$(dirname "$(readlink -f "$0")")
exec "$here/@EXE@" "$@"
