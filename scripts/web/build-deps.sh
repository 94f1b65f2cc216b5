#!/usr/bin/env bash
# Builds every library the engine links, with Debian's emscripten, into one prefix of static
# libraries with pkg-config files, and prints the prefix. The prefix is kept in a cache folder
# named by a hash of this recipe (this script and the library's web platform under allegro/), so a
# second run returns at once.
#   scripts/web/build-deps.sh            (prints the prefix on its last line)
# TOVIK_WEB_CACHE picks the cache folder (~/.cache/tovik-web). Sources are Debian's source packages:
#   zlib, libpng, libjpeg-turbo, libogg, libvorbis, FLAC, Opus, libsndfile (with Ogg, Vorbis, FLAC
#   and Opus), Lua 5.1 compiled as C++, TinyXML, and Allegro 4.4's portable core with the web
#   platform of allegro/ (system, canvas, DOM keyboard and mouse, browser clock, Web Audio).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../debian-source.sh"
CACHE=${TOVIK_WEB_CACHE:-$HOME/.cache/tovik-web}
mkdir -p "$CACHE"
# One build at a time: a second run waits, then finds the prefix complete.
exec 5>"$CACHE/.lock"
flock 5
RECIPE=$(cat "$HERE/build-deps.sh" "$HERE"/allegro/* | sha256sum | cut -c1-12)
PREFIX=$CACHE/$RECIPE
if [ -f "$PREFIX/.complete" ]; then
  echo "$PREFIX"
  exit 0
fi
# The libraries other than Allegro depend on this script alone: a change to the web platform
# starts from a copy of the prefix an earlier run of the same script made, and builds Allegro only.
LIBS_RECIPE=$(sha256sum < "$HERE/build-deps.sh" | cut -c1-12)
seed=$(ls -d "$CACHE"/*/.libs-"$LIBS_RECIPE" 2>/dev/null | head -1 || true)
if [ ! -d "$PREFIX" ] && [ -n "$seed" ]; then
  old=$(dirname "$seed")
  cp -a "$old" "$PREFIX"
  rm -f "$PREFIX/.complete" "$PREFIX/.built-allegro"
  find "$PREFIX" \( -name '*.pc' -o -name '*.cmake' \) -exec sed -i "s|$old|$PREFIX|g" {} +
fi
SRC=$CACHE/src
BUILD=$CACHE/build-$RECIPE
JOBS=${JOBS:-$(nproc)}
NICE="nice -n 10"
LOG=$CACHE/build-$RECIPE.log
mkdir -p "$SRC" "$BUILD" "$PREFIX/lib/pkgconfig" "$PREFIX/include"
echo "Building the web libraries into $PREFIX (log: $LOG)" >&2
exec 3>&2 4>&1 2>"$LOG" >&2
trap 'echo "failed: see $LOG" >&3; tail -40 "$LOG" >&3' ERR
# Debian's emcc optimiser finds its node modules (acorn) only here.
export NODE_PATH=/usr/share/nodejs

add_debian_source_entries

# Each source package unpacks into SRC/<package>/ with Debian's patches.
fetch() { fetch_debian_source "$SRC" "$1"; }
packages=(zlib libpng1.6 libjpeg-turbo libogg libvorbis flac opus libsndfile allegro4.4 lua5.1 tinyxml freetype)
for p in "${packages[@]}"; do fetch "$p"; done

# emscripten's toolchain file searches only below CMAKE_FIND_ROOT_PATH: the prefix is added.
# emcmake runs configure checks under `node --experimental-wasm-threads`, an option this node
# refuses, and emcc's loader then uses fetch() on a file path: the checks run under node without
# fetch, or they answer wrongly (libjpeg-turbo's sizeof(size_t) came out 9).
CMAKE_WEB=(-G "Unix Makefiles" -Wno-dev "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX"
  -DCMAKE_PREFIX_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)
export EM_PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH=
built() { [ -f "$PREFIX/.built-$1" ]; }
mark_built() { touch "$PREFIX/.built-$1"; }
cmake_build() { # NAME SOURCE [CMAKE OPTION...]
  local name=$1 source=$2
  shift 2
  built "$name" && return 0
  echo "== $name" >&2
  rm -rf "$BUILD/$name"
  emcmake cmake -S "$source" -B "$BUILD/$name" "${CMAKE_WEB[@]}" "$@"
  $NICE cmake --build "$BUILD/$name" -j "$JOBS"
  cmake --install "$BUILD/$name"
  mark_built "$name"
}
autotools_build() { # NAME SOURCE [CONFIGURE OPTION...]
  local name=$1 source=$2
  shift 2
  built "$name" && return 0
  echo "== $name" >&2
  rm -rf "$BUILD/$name"
  mkdir -p "$BUILD/$name"
  # The tarballs' config.sub rejects wasm32-unknown-emscripten: autotools-dev's newer one knows it.
  cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$source/"
  (cd "$BUILD/$name" && emconfigure "$source/configure" -q --host=wasm32-unknown-emscripten --prefix="$PREFIX" \
     --disable-shared --enable-static "$@" && $NICE emmake make -j "$JOBS" && make install)
  mark_built "$name"
}

# zlib: its sources compiled together. The pristine zconf.h includes <unistd.h> and <stdarg.h>
# only when configure has said so; the installed one says so.
if ! built zlib; then
  echo "== zlib" >&2
  mkdir -p "$BUILD/zlib"
  sed 's|^#ifdef HAVE_UNISTD_H .*|#if 1|; s|^#ifdef HAVE_STDARG_H .*|#if 1|' "$SRC/zlib/zconf.h" > "$BUILD/zlib/zconf.h"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    echo "$f"
  done | $NICE xargs -P "$JOBS" -I{} emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$SRC/zlib/{}.c" -o "$BUILD/zlib/{}.o"
  rm -f "$PREFIX/lib/libz.a"
  emar rcs "$PREFIX/lib/libz.a" "$BUILD"/zlib/*.o
  cp "$SRC/zlib/zlib.h" "$BUILD/zlib/zconf.h" "$PREFIX/include/"
  zlib_version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$SRC/zlib/zlib.h")
  cat > "$PREFIX/lib/pkgconfig/zlib.pc" <<PC
prefix=$PREFIX
Name: zlib
Description: zlib compression library
Version: $zlib_version
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
PC
  mark_built zlib
fi

cmake_build libpng "$SRC/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
# libjpeg-turbo's SIMD code is x86 assembly and intrinsics, none of it for wasm.
cmake_build libjpeg-turbo "$SRC/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
  -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF
autotools_build libogg "$SRC/libogg"
autotools_build libvorbis "$SRC/libvorbis" --disable-docs --disable-examples --disable-oggtest
cmake_build flac "$SRC/flac" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
  -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DBUILD_CXXLIBS=OFF -DWITH_STACK_PROTECTOR=OFF
autotools_build opus "$SRC/opus" --disable-doc --disable-extra-programs --disable-stack-protector --disable-hardening
cmake_build libsndfile "$SRC/libsndfile" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
  -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DINSTALL_PKGCONFIG_MODULE=ON \
  -DINSTALL_MANPAGES=OFF -DBUILD_REGTEST=OFF
# FreeType without the optional libraries (the engine hands it whole font files from memory), with
# the prefix's zlib, as for Windows.
cmake_build freetype "$SRC/freetype" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$PREFIX/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$PREFIX/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON

# TinyXML with the standard library's strings, as Debian builds it; C++ with exceptions.
if ! built tinyxml; then
  echo "== tinyxml" >&2
  mkdir -p "$BUILD/tinyxml"
  printf '%s\n' tinystr tinyxml tinyxmlerror tinyxmlparser |
    $NICE xargs -P "$JOBS" -I{} em++ -O2 -fexceptions -DTIXML_USE_STL -c "$SRC/tinyxml/{}.cpp" -o "$BUILD/tinyxml/{}.o"
  rm -f "$PREFIX/lib/libtinyxml.a"
  emar rcs "$PREFIX/lib/libtinyxml.a" "$BUILD"/tinyxml/*.o
  cp "$SRC/tinyxml/tinyxml.h" "$SRC/tinyxml/tinystr.h" "$PREFIX/include/"
  cat > "$PREFIX/lib/pkgconfig/tinyxml.pc" <<PC
prefix=$PREFIX
Name: TinyXml
Description: simple, small, C++ XML parser
Version: 2.6.2
Libs: -L\${prefix}/lib -ltinyxml
Cflags: -I\${prefix}/include -DTIXML_USE_STL
PC
  mark_built tinyxml
fi

# Lua 5.1 compiled as C++ with exceptions (Debian's patches make its API extern "C++" then).
if ! built lua; then
  echo "== lua" >&2
  mkdir -p "$BUILD/lua" "$PREFIX/include/lua5.1"
  # Debian's luaconf.h includes a header its debian/rules writes: written the same way here.
  printf '#ifndef _LUA_DEB_MULTIARCH_\n#define _LUA_DEB_MULTIARCH_\n#define DEB_HOST_MULTIARCH "wasm32-emscripten"\n#endif\n' \
    > "$SRC/lua5.1/src/lua5.1-deb-multiarch.h"
  printf '%s\n' lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser lstate lstring ltable ltm \
      lundump lvm lzio lauxlib lbaselib ldblib liolib lmathlib loslib ltablib lstrlib loadlib linit |
    $NICE xargs -P "$JOBS" -I{} em++ -O2 -fexceptions -x c++ -c "$SRC/lua5.1/src/{}.c" -o "$BUILD/lua/{}.o"
  rm -f "$PREFIX/lib/liblua5.1-c++.a"
  emar rcs "$PREFIX/lib/liblua5.1-c++.a" "$BUILD"/lua/*.o
  (cd "$SRC/lua5.1" && cp src/lua.h src/luaconf.h src/lua5.1-deb-multiarch.h src/lualib.h src/lauxlib.h etc/lua.hpp \
    "$PREFIX/include/lua5.1/")
  cat > "$PREFIX/lib/pkgconfig/lua5.1-c++.pc" <<PC
prefix=$PREFIX
Name: Lua
Description: Lua 5.1 compiled as C++
Version: 5.1.5
Libs: -L\${prefix}/lib -llua5.1-c++
Cflags: -I\${prefix}/include/lua5.1
PC
  mark_built lua
fi

# Allegro 4.4's portable core (the engine decodes PNG, JPEG and Ogg itself, so no addons), from a
# fresh copy of its source with the web platform added: allegro/web.c holds the drivers, and the
# Unix system driver list, which the Emscripten platform file selects (it sets UNIX), gets the web
# system driver first so that autodetection finds it. No assembler: the CMake build always takes
# the C renderers. librt is part of emcc's libc; modules (dlopen) are off.
if ! built allegro; then
  rm -rf "$SRC/allegro4.4"
  fetch allegro4.4
  cp "$HERE/allegro/web.c" "$SRC/allegro4.4/src/unix/uweb.c"
  sed -i 's|^_DRIVER_INFO _system_driver_list\[\] =|extern SYSTEM_DRIVER system_web;\n&|; s|^   {  SYSTEM_NONE,      \&system_none,     FALSE },|   {  AL_ID('"'"'W'"'"','"'"'E'"'"','"'"'B'"'"','"'"'S'"'"'), \&system_web, TRUE },\n&|' \
    "$SRC/allegro4.4/src/unix/usystem.c"
  grep -q 'system_web, TRUE' "$SRC/allegro4.4/src/unix/usystem.c"
  sed -i 's|^\(set(ALLEGRO_SRC_UNIX_FILES\)|\1\n    src/unix/uweb.c|' "$SRC/allegro4.4/cmake/FileList.cmake"
  grep -q 'src/unix/uweb.c' "$SRC/allegro4.4/cmake/FileList.cmake"
fi
cmake_build allegro "$SRC/allegro4.4" -DSHARED=OFF -DWANT_MODULES=OFF -DRT_LIBRARY=-lrt -DWANT_ALLEGROGL=OFF \
  -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF \
  -DWANT_DOCS=OFF

rm -rf "$BUILD"
touch "$PREFIX/.libs-$LIBS_RECIPE" "$PREFIX/.complete"
exec 2>&3 1>&4
echo "$PREFIX"
