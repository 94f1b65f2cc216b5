#!/usr/bin/env bash
# Runs a Windows program under Wine with no dialog that could wait for a user: crash dialogs are
# off in the prefix, the engine writes its start-up failures to the standard output, and
# sound goes to an ALSA device that discards it (a machine without a sound card has none).
#   scripts/windows/wine.sh PROGRAM.exe [ARGUMENT...]
# WINEPREFIX picks the prefix (default: one kept in the cache folder); it is made on first use.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-${TOVIK_WIN_CACHE:-$HOME/.cache/tovik-win}/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export ALSA_CONFIG_PATH=${ALSA_CONFIG_PATH:-$HERE/alsa-discard.conf}
export TOVIK_NO_MESSAGE_BOX=${TOVIK_NO_MESSAGE_BOX:-1}
bash "$HERE/wine-prefix.sh" "$WINEPREFIX"
exec wine "$@"
