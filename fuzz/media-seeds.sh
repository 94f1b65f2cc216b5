#!/usr/bin/env bash
# Fills the image and sound targets' seed corpora from the media test fixtures (small files of
# every kind the tests check, made by tests/media/make_fixtures.py): each image into the corpus of
# its format, each sound into the sound corpus, and the PNG and JPEG ones also into the bitmap
# corpus (after that target's selector byte). Run again after the fixtures change.
#   fuzz/media-seeds.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$python" "$root/tests/media/make_fixtures.py" "$tmp"
corpus="$root/fuzz/corpus"
mkdir -p "$corpus"/{png,jpeg,bmp,tga,pcx,lbm,sound,bitmap}
while read -r name _; do
  case "${name,,}" in
    *.png) format=png selector='\x04' ;;
    *.jpg | *.jpeg) format=jpeg selector='\x05' ;;
    *.bmp) format=bmp selector= ;;
    *.tga) format=tga selector= ;;
    *.pcx) format=pcx selector= ;;
    *.lbm) format=lbm selector= ;;
    *) continue ;;
  esac
  cp "$tmp/$name" "$corpus/$format/$name"
  if [ -n "$selector" ]; then
    { printf "$selector"; cat "$tmp/$name"; } >"$corpus/bitmap/media-$name"
  fi
done <"$tmp/images.txt"
while read -r name _; do
  cp "$tmp/$name" "$corpus/sound/$name"
done <"$tmp/sounds.txt"
