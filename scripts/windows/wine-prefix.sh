#!/usr/bin/env bash
# Makes the Wine prefix PREFIX ready for unattended runs, once: created, crash dialogs off, and no
# debugger started on a crash, so that a crashed program ends with a nonzero exit code (Wine's
# automatic debugger ends it with 0, which a test would take for success). A failed creation
# (Wine's first start sometimes fails on a busy machine) is tried again from scratch, up to three
# times. Safe to run from several processes at once.
#   scripts/windows/wine-prefix.sh PREFIX
set -euo pipefail
prefix=${1:?usage: wine-prefix.sh PREFIX}
[ -f "$prefix/.tovik-ready-2" ] && exit 0
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.tovik-ready-2" ] && exit 0
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
for attempt in 1 2 3; do
  rm -rf "$prefix"
  if timeout 180 wineboot -i >/dev/null 2>&1 &&
    timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 &&
    timeout 60 wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 &&
    timeout 60 wineserver -w; then
    touch "$prefix/.tovik-ready-2"
    exit 0
  fi
  echo "wine-prefix.sh: making $prefix failed (attempt $attempt)" >&2
  timeout 20 wineserver -k 2>/dev/null || true
done
exit 1
