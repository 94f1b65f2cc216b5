#!/usr/bin/env bash
# The committed docs/api.md, docs/tovik.d.lua and docs/tovik.luacheckrc are exactly what the
# generator makes from docs/api/*.lua now; `make docs` brings them up to date.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
fresh=$(mktemp -d /tmp/tovik-docs.XXXXXX)
trap 'rm -rf "$fresh"' EXIT
lua5.1 "$root/tools/apidoc/generate.lua" "$fresh" "$root"/docs/api/*.lua
status=0
for name in api.md tovik.d.lua tovik.luacheckrc; do
    if ! diff -u "$root/docs/$name" "$fresh/$name"; then
        echo "docs/$name is out of date: run make docs"
        status=1
    fi
done
exit $status
