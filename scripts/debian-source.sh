# Debian's source packages for the library recipes (scripts/*/build-deps.sh) and the fuzz build.
# Sourced, not run:
#   add_debian_source_entries     deb-src entries for the suites of the binary ones (once a machine)
#   fetch_debian_source DIR NAME  NAME unpacked with Debian's patches into DIR/NAME/ (a stamp there
#                                 says it is complete, so a second call returns at once)

add_debian_source_entries() {
  local list=/etc/apt/sources.list.d/tovik-fuzz-src.sources sudo=""
  [ -f "$list" ] && return 0
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo tee "$list" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  $sudo apt-get update -qq
}

# A package whose patch archive the mirror lacks (allegro4.4) is unpacked from its upstream
# archive alone.
fetch_debian_source() {
  local dir=$1 p=$2
  [ -f "$dir/$p/.unpacked" ] && return 0
  (
    cd "$dir"
    # The newest version whose files all download; the mirror lacks some (a security update's
    # Debian archive), and an older version of the same library does as well.
    local version dsc="" orig
    for version in $(apt-cache showsrc "$p" | sed -n 's/^Version: //p' | sort -uVr); do
      if apt-get source -qq --download-only "$p=$version"; then
        dsc=$(ls "${p}_${version#*:}.dsc")
        break
      fi
    done
    rm -rf "$p" "$p.tmp"
    if [ -n "$dsc" ] && dpkg-source -x --no-check "$dsc" "$p.tmp" >/dev/null 2>&1; then
      mv "$p.tmp" "$p"
    else
      rm -rf "$p.tmp"
      orig=$(ls "${p}"_*.orig.tar.* | head -1)
      mkdir "$p"
      tar -xf "$orig" -C "$p" --strip-components=1
    fi
    touch "$p/.unpacked"
  )
}
