#!/usr/bin/env bash
# Cross-builds every library the engine links, for x86_64 Windows, into one prefix with pkg-config
# files, and prints the prefix. The prefix is kept in a cache folder named by a hash of this
# recipe (this script, the toolchain file and the Allegro patch), so a second run returns at once.
#   scripts/windows/build-deps.sh            (prints the prefix on its last line)
# TOVIK_WIN_CACHE picks the cache folder (~/.cache/tovik-win). Sources are Debian's source packages;
# libraries are static, so the programs ship without DLLs beyond Windows' own.
#   zlib, libpng, libjpeg-turbo, libogg, libvorbis, FLAC, Opus, libsndfile (with Ogg, Vorbis, FLAC
#   and Opus), Allegro 4.4 with its PNG, JPEG and Ogg addons (patched for Wine and 64-bit Windows),
#   Lua 5.1 compiled as C++, TinyXML, FreeType (no optional codecs), GoogleTest.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../debian-source.sh"
CACHE=${TOVIK_WIN_CACHE:-$HOME/.cache/tovik-win}
mkdir -p "$CACHE"
# One build at a time: a second run waits, then finds the prefix complete.
exec 5>"$CACHE/.lock"
flock 5
RECIPE=$(cat "$HERE/build-deps.sh" "$HERE/toolchain.cmake" "$HERE/allegro-wine.patch" | sha256sum | cut -c1-12)
PREFIX=$CACHE/$RECIPE
if [ -f "$PREFIX/.complete" ]; then
  echo "$PREFIX"
  exit 0
fi
HOST=x86_64-w64-mingw32
SRC=$CACHE/src
BUILD=$CACHE/build-$RECIPE
JOBS=${JOBS:-$(nproc)}
NICE="nice -n 10"
LOG=$CACHE/build-$RECIPE.log
# A run that stopped half-way goes on from the first library it had not finished (each finished
# one leaves a stamp in the prefix).
mkdir -p "$SRC" "$BUILD" "$PREFIX/lib/pkgconfig" "$PREFIX/include"
echo "Building the Windows libraries into $PREFIX (log: $LOG)" >&2
exec 3>&2 4>&1 2>"$LOG" >&2
trap 'echo "failed: see $LOG" >&3; tail -40 "$LOG" >&3' ERR

add_debian_source_entries

# Each source package unpacks into SRC/<package>/ with Debian's patches.
fetch() { fetch_debian_source "$SRC" "$1"; }
packages=(zlib libpng1.6 libjpeg-turbo libogg libvorbis flac opus libsndfile allegro4.4 lua5.1 tinyxml freetype)
for p in "${packages[@]}"; do fetch "$p"; done

CMAKE_CROSS=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$HERE/toolchain.cmake" -DTOVIK_WIN_PREFIX="$PREFIX"
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH=
built() { [ -f "$PREFIX/.built-$1" ]; }
mark_built() { touch "$PREFIX/.built-$1"; }
cmake_build() { # NAME SOURCE [CMAKE OPTION...]
  local name=$1 source=$2
  shift 2
  built "$name" && return 0
  echo "== $name" >&2
  rm -rf "$BUILD/$name"
  cmake -S "$source" -B "$BUILD/$name" "${CMAKE_CROSS[@]}" "$@"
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
  (cd "$BUILD/$name" && "$source/configure" -q --host=$HOST --prefix="$PREFIX" --disable-shared --enable-static "$@" &&
    $NICE make -j "$JOBS" && make install)
  mark_built "$name"
}

# zlib: Debian's tarball has no Windows makefile; the library is its sources compiled together.
if ! built zlib; then
echo "== zlib" >&2
mkdir -p "$BUILD/zlib"
for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
  $NICE $HOST-gcc -O2 -c "$SRC/zlib/$f.c" -o "$BUILD/zlib/$f.o"
done
$HOST-ar rcs "$PREFIX/lib/libz.a" "$BUILD"/zlib/*.o
cp "$SRC/zlib/zlib.h" "$SRC/zlib/zconf.h" "$PREFIX/include/"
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
cmake_build libjpeg-turbo "$SRC/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
  -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF
autotools_build libogg "$SRC/libogg"
autotools_build libvorbis "$SRC/libvorbis" --disable-docs --disable-examples --disable-oggtest
cmake_build flac "$SRC/flac" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
  -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DBUILD_CXXLIBS=OFF -DWITH_STACK_PROTECTOR=OFF
# Opus' Debian tarball lacks part of its CMake files; its configure script is complete.
# Without its own run-time checks.
autotools_build opus "$SRC/opus" --disable-doc --disable-extra-programs --disable-stack-protector --disable-hardening
# Its objects still call the fortified memcpy and memset, which mingw keeps in libssp.
grep -q -- '-lssp' "$PREFIX/lib/pkgconfig/opus.pc" || sed -i 's/^Libs.private:.*/& -lssp/' "$PREFIX/lib/pkgconfig/opus.pc"
cmake_build libsndfile "$SRC/libsndfile" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
  -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DINSTALL_PKGCONFIG_MODULE=ON \
  -DINSTALL_MANPAGES=OFF -DBUILD_REGTEST=OFF -DCMAKE_C_FLAGS=-DFLAC__NO_DLL

# Allegro with its addons, patched (see the patch's header), from a fresh copy of its source.
if ! built allegro; then
  rm -rf "$SRC/allegro4.4"
  fetch allegro4.4
  patch -d "$SRC/allegro4.4" -p1 -s < "$HERE/allegro-wine.patch"
fi
cmake_build allegro "$SRC/allegro4.4" -DSHARED=OFF -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=ON -DWANT_LOGG=ON \
  -DWANT_JPGALLEG=ON -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF \
  -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" \
  -DPNG_LIBRARY="$PREFIX/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$PREFIX/include"
# Allegro writes pkg-config files on Unix only.
windows_libs="-lgdi32 -lcomdlg32 -lole32 -ldinput -lddraw -ldxguid -lwinmm -ldsound -luser32 -lkernel32"
allegro_pc() { # NAME LIBS REQUIRES
  cat > "$PREFIX/lib/pkgconfig/$1.pc" <<PC
prefix=$PREFIX
Name: $1
Description: Allegro 4.4 for Windows, static
Version: 4.4.3
Requires: $3
Libs: -L\${prefix}/lib $2
Cflags: -I\${prefix}/include -DALLEGRO_STATICLINK
PC
}
allegro_pc allegro "-lalleg $windows_libs" ""
allegro_pc loadpng "-lloadpng" "allegro libpng zlib"
allegro_pc jpgalleg "-ljpgalleg" "allegro"
allegro_pc logg "-llogg" "allegro vorbisfile"

# Lua 5.1 compiled as C++ (Debian's patches make its API extern "C++" then), as liblua5.1-c++.
if ! built lua; then
echo "== lua" >&2
mkdir -p "$BUILD/lua" "$PREFIX/include/lua5.1"
lua_objects=()
for f in lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser lstate lstring ltable ltm lundump \
  lvm lzio lauxlib lbaselib ldblib liolib lmathlib loslib ltablib lstrlib loadlib linit; do
  $NICE $HOST-g++-posix -x c++ -O2 -c "$SRC/lua5.1/src/$f.c" -o "$BUILD/lua/$f.o"
  lua_objects+=("$BUILD/lua/$f.o")
done
$HOST-ar rcs "$PREFIX/lib/liblua5.1-c++.a" "${lua_objects[@]}"
(cd "$SRC/lua5.1" && cp src/lua.h src/luaconf.h src/lualib.h src/lauxlib.h etc/lua.hpp "$PREFIX/include/lua5.1/")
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

# TinyXML with the standard library's strings, as Debian builds it.
if ! built tinyxml; then
echo "== tinyxml" >&2
mkdir -p "$BUILD/tinyxml"
for f in tinystr tinyxml tinyxmlerror tinyxmlparser; do
  $NICE $HOST-g++-posix -O2 -DTIXML_USE_STL -c "$SRC/tinyxml/$f.cpp" -o "$BUILD/tinyxml/$f.o"
done
$HOST-ar rcs "$PREFIX/lib/libtinyxml.a" "$BUILD"/tinyxml/*.o
cp "$SRC/tinyxml/tinyxml.h" "$SRC/tinyxml/tinystr.h" "$PREFIX/include/"
cat > "$PREFIX/lib/pkgconfig/tinyxml.pc" <<PC
prefix=$PREFIX
Name: TinyXml
Description: simple, small, C++ XML parser
Version: 2.6.2
Libs: -L\${prefix}/lib -ltinyxml
Cflags: -I\${prefix}/include
PC
mark_built tinyxml
fi

# FreeType without the optional libraries (the engine hands it whole font files from memory), but
# with the prefix's zlib: without it, its gzip module carries a copy of zlib's own functions,
# which clash with zlib's when both are linked.
cmake_build freetype "$SRC/freetype" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$PREFIX/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$PREFIX/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON

# GoogleTest from Debian's own source copy (the googletest package).
cmake_build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF

# The media libraries link statically into a program, every codec included.
cat > "$BUILD/media.c" <<'C'
#include <stdio.h> /* before jpeglib.h, which needs FILE and size_t */
#include <jpeglib.h>
#include <png.h>
#include <sndfile.h>
int main(void) {
    SF_INFO info = {0};
    info.samplerate = 22050;
    info.channels = 1;
    int formats[] = {SF_FORMAT_OGG | SF_FORMAT_VORBIS, SF_FORMAT_OGG | SF_FORMAT_OPUS, SF_FORMAT_FLAC | SF_FORMAT_PCM_16};
    for (int i = 0; i < 3; ++i) {
        info.format = formats[i];
        if (!sf_format_check(&info)) return 1;
    }
    struct jpeg_error_mgr errors;
    struct jpeg_decompress_struct jpeg;
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    printf("%s, libpng %s\n", sf_version_string(), png_get_libpng_ver(NULL));
    return 0;
}
C
$HOST-gcc -O1 "$BUILD/media.c" -o "$BUILD/media.exe" -static $(pkg-config --static --cflags --libs sndfile libjpeg libpng)
rm -rf "$BUILD"
touch "$PREFIX/.complete"
exec 2>&3 1>&4
echo "$PREFIX"
