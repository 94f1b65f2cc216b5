#!/usr/bin/env bash
# Gathers every library the engine links, static, for the Linux players' tarball into one prefix
# with pkg-config files, and prints the prefix. An executable linked against it needs only the C
# library, X11 and ALSA from the system, and lib/libsndfile.so.1 beside it: libsndfile is under
# the LGPL, so it stays a shared library that players can replace with their own build (its
# codecs, Ogg, Vorbis, FLAC and Opus, are linked into it, so it needs nothing more from the
# system). The prefix is kept in a cache folder named by a hash of this script, so a second run
# returns at once.
#   scripts/linux/build-deps.sh            (prints the prefix on its last line)
# TOVIK_LINUX_CACHE picks the cache folder (~/.cache/tovik-linux).
# Debian's own static archives are used where Debian ships them (built position-independent, as
# Debian builds everything); Allegro 4.4 and libsndfile, which Debian ships shared only, are built
# from Debian's source packages, and so are the codecs linked into libsndfile's shared library
# (Debian's archives are position-independent for executables only, not for a shared library).
#
# Adding a library: for one Debian ships as .a, add a line to `debian_archives` and a `pc` line;
# for one it does not, fetch its source package and add a cmake_build/autotools_build step.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../debian-source.sh"
CACHE=${TOVIK_LINUX_CACHE:-$HOME/.cache/tovik-linux}
mkdir -p "$CACHE"
exec 5>"$CACHE/.lock"
flock 5
RECIPE=$(sha256sum "$HERE/build-deps.sh" | cut -c1-12)
PREFIX=$CACHE/$RECIPE
if [ -f "$PREFIX/.complete" ]; then
  echo "$PREFIX"
  exit 0
fi
SRC=$CACHE/src
BUILD=$CACHE/build-$RECIPE
JOBS=${JOBS:-$(nproc)}
NICE="nice -n 10"
LOG=$CACHE/build-$RECIPE.log
SYSTEM_LIB=/usr/lib/$(gcc -print-multiarch)
mkdir -p "$SRC" "$BUILD" "$PREFIX/lib/pkgconfig" "$PREFIX/include"
echo "Gathering the static Linux libraries into $PREFIX (log: $LOG)" >&2
exec 3>&2 4>&1 2>"$LOG" >&2
trap 'echo "failed: see $LOG" >&3; tail -40 "$LOG" >&3' ERR

# Source packages, unpacked with Debian's patches into SRC/<package>/.
add_debian_source_entries
fetch() { fetch_debian_source "$SRC" "$1"; }
for p in allegro4.4 libsndfile libogg libvorbis flac opus; do fetch "$p"; done

built() { [ -f "$PREFIX/.built-$1" ]; }
mark_built() { touch "$PREFIX/.built-$1"; }
# Position-independent objects, so that the executable stays position-independent too.
CMAKE_STATIC=(-G "Unix Makefiles" -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
cmake_build() { # NAME SOURCE [CMAKE OPTION...]
  local name=$1 source=$2
  shift 2
  built "$name" && return 0
  echo "== $name" >&2
  rm -rf "$BUILD/$name"
  cmake -S "$source" -B "$BUILD/$name" "${CMAKE_STATIC[@]}" "$@"
  $NICE cmake --build "$BUILD/$name" -j "$JOBS"
  cmake --install "$BUILD/$name"
  mark_built "$name"
}

# Debian's static archives, copied in: the prefix's lib/ holds archives only, so a link against it
# can only take them.
debian_archives=(libz.a libpng16.a libjpeg.a libogg.a libvorbis.a libvorbisfile.a liblua5.1-c++.a libtinyxml.a
  libfreetype.a libbrotlidec.a libbrotlicommon.a)
for archive in "${debian_archives[@]}"; do cp "$SYSTEM_LIB/$archive" "$PREFIX/lib/"; done

# libsndfile, shared, with Ogg Vorbis, Opus and FLAC built position-independent into a prefix of
# its own and linked into it (its symbol map exports the sf_ calls only, so the codecs inside it
# stay its own); pkg-config sees that prefix only, so no system codec gets in.
CODECS=$BUILD/codecs
autotools_pic() { # NAME SOURCE [CONFIGURE OPTION...]
  local name=$1 source=$2
  shift 2
  built "$name" && return 0
  echo "== $name" >&2
  rm -rf "$BUILD/$name"
  mkdir -p "$BUILD/$name"
  (cd "$BUILD/$name" && PKG_CONFIG_LIBDIR="$CODECS/lib/pkgconfig" PKG_CONFIG_PATH="" \
    "$source/configure" -q --prefix="$CODECS" --libdir="$CODECS/lib" --disable-shared --enable-static --with-pic "$@" &&
    $NICE make -j "$JOBS" && make install)
  mark_built "$name"
}
export PKG_CONFIG_LIBDIR="$CODECS/lib/pkgconfig" PKG_CONFIG_PATH=""
autotools_pic libogg "$SRC/libogg"
autotools_pic libvorbis "$SRC/libvorbis" --disable-docs --disable-examples --disable-oggtest
autotools_pic opus "$SRC/opus" --disable-doc --disable-extra-programs
cmake_build flac "$SRC/flac" -DCMAKE_INSTALL_PREFIX="$CODECS" -DCMAKE_PREFIX_PATH="$CODECS" -DBUILD_PROGRAMS=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DBUILD_CXXLIBS=OFF
cmake_build libsndfile "$SRC/libsndfile" -DBUILD_SHARED_LIBS=ON -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
  -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DINSTALL_PKGCONFIG_MODULE=OFF \
  -DINSTALL_MANPAGES=OFF -DBUILD_REGTEST=OFF -DCMAKE_PREFIX_PATH="$CODECS" -DCMAKE_FIND_LIBRARY_SUFFIXES=.a
unset PKG_CONFIG_LIBDIR PKG_CONFIG_PATH

# Allegro 4.4 with its drivers built in (no modules to load at run time): X11 for the window,
# ALSA and OSS for sound; nothing that would need another library on the player's system.
cmake_build allegro "$SRC/allegro4.4" -DSHARED=OFF -DWANT_MODULES=OFF -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF \
  -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF \
  -DWANT_JACK=OFF -DWANT_SGIAUDIO=OFF -DWANT_LINUX_CONSOLE=OFF -DWANT_X11=ON -DWANT_ALSA=ON -DWANT_OSS=ON
# Whatever a build put there besides its archive, but libsndfile, whose shared library is the point.
find "$PREFIX/lib" -maxdepth 1 -name '*.so*' ! -name 'libsndfile.so*' -delete
rm -f "$PREFIX"/lib/pkgconfig/*.pc

# The pkg-config files the engine's build asks for, each naming its whole closure.
pc() { # NAME VERSION LIBS [CFLAGS]
  cat > "$PREFIX/lib/pkgconfig/$1.pc" <<PC
prefix=$PREFIX
Name: $1
Description: $1, static, for the Linux players' package
Version: $2
Libs: -L\${prefix}/lib $3
Cflags: -I\${prefix}/include ${4:-}
PC
}
pc allegro 4.4.3 "-lalleg -lX11 -lXext -lXcursor -lXpm -lXxf86vm -lasound -lpthread -ldl -lm"
pc lua5.1-c++ 5.1.5 "-llua5.1-c++ -ldl -lm" "-I/usr/include/lua5.1"
pc tinyxml 2.6.2 "-ltinyxml"
pc libpng 1.6 "-lpng16 -lz -lm"
pc libjpeg 2.1 "-ljpeg"
# Debian builds FreeType with PNG glyphs and WOFF2 (Brotli); its bzip2 support is off.
pc freetype2 24.3.18 "-lfreetype -lpng16 -lz -lbrotlidec -lbrotlicommon -lm" "-I/usr/include/freetype2 -I/usr/include/libpng16"
pc vorbisfile 1.3 "-lvorbisfile -lvorbis -logg -lm"
pc sndfile 1.2 "-lsndfile"

rm -rf "$BUILD"
touch "$PREFIX/.complete"
exec 2>&3 1>&4
echo "$PREFIX"
