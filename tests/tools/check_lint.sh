#!/usr/bin/env bash
# Game scripts against the generated luacheck standard.
#   demo:     the demo game (its scripts and level files), the starter game and the guide's
#             samples pass it.
#   mistakes: tests/lint/mistakes.lua is reported, with each of its mistakes named.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
config="$root/docs/tovik.luacheckrc"
case "${1:-}" in
demo)
    # From the repository's root: the standard's Tests/ sections match paths from where luacheck runs.
    cd "$root" && luacheck --no-color --config "$config" "$root/game/Content/Lua" "$root/game/Content/Levels" \
        "$root/tools/starter" "$root/docs/samples" "$root/game/Tests"
    ;;
mistakes)
    output=$(luacheck --no-color --config "$config" "$root/tests/lint/mistakes.lua")
    status=$?
    echo "$output"
    if [ $status -eq 0 ]; then
        echo "FAIL: luacheck passed a file with mistakes"
        exit 1
    fi
    failures=0
    for expected in "undefined field 'Craete' of global 'Bitmap'" \
        "setting read-only field 'Version' of global 'Game'" \
        "undefined field 'Escpe' of global 'Key'" \
        "undefined variable 'SomeUnknownGlobal'"; do
        if ! grep -qF "$expected" <<<"$output"; then
            echo "FAIL: not reported: $expected"
            failures=$((failures + 1))
        fi
    done
    [ $failures -eq 0 ] && echo "all mistakes reported"
    exit $((failures != 0))
    ;;
*)
    echo "usage: check_lint.sh demo|mistakes" >&2
    exit 2
    ;;
esac
