#!/usr/bin/env bash
# Includes point down only: core <- script <- subsystems <- engine; the media layer (decoders)
# stands on core alone and serves graphics and sound. Prints every include that
# points up or sideways into a folder it may not use, and fails when there is one.
set -euo pipefail
src="$(cd "$(dirname "$0")/../../src" && pwd)"
# What each folder may include besides itself. A subsystem uses another only where the engine
# does (a stage uses maps, tile sheets and the object manager), never in a circle.
allowed() {
    case "$1" in
    core) echo "" ;;
    media) echo "core" ;;
    script) echo "core" ;;
    engine) echo "*" ;;
    world) echo "core script graphics input state" ;;
    screens) echo "core script graphics input" ;;
    gui) echo "core script graphics" ;;
    graphics | sound) echo "core script media" ;;
    *) echo "core script" ;;
    esac
}
status=0
for dir in "$src"/*/; do
    layer=$(basename "$dir")
    permitted=$(allowed "$layer")
    [ "$permitted" = "*" ] && continue
    while IFS= read -r line; do
        file=${line%%:*}
        target=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$line")
        [ "$target" = "$layer" ] && continue
        case " $permitted " in *" $target "*) continue ;; esac
        echo "${file#"$src"/}: includes $target/ from $layer/"
        status=1
    done < <(grep -HE '#include "[a-z]+/' "$dir"*.h "$dir"*.cpp 2>/dev/null || true)
done
# The data tool stands on the engine's readers: core, state and world, never the hub.
while IFS= read -r line; do
    target=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$line")
    case " core state world " in *" $target "*) continue ;; esac
    echo "tools/tovik-data/${line%%:*}: includes $target/"
    status=1
done < <(cd "$src/../tools/tovik-data" && grep -HE '#include "[a-z]+/' *.h *.cpp 2>/dev/null || true)
exit $status
