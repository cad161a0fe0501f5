#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_ttf with HarfBuzz
# and FreeType, SDL2_image, SDL2_mixer, libpng, zlib, SQLite) from Debian's
# source packages with Debian's emscripten, as static libraries in one prefix.
#
# The prefix lives under the user's cache folder, keyed by the source
# versions and the compiler's version:
#   ${XDG_CACHE_HOME:-~/.cache}/rummy-web/<key>/prefix
# A finished prefix carries a stamp file; a second run finds it and only
# prints its path. A run cut short resumes: a library already installed in
# the prefix is kept. The last line printed is always the prefix.
#
# zlib, libpng, FreeType and HarfBuzz build with their own build systems.
# SDL2 and its three companions are compiled file by file here, for the
# browser configuration SDL ships (SDL_config_emscripten.h): SDL2's CMake
# spends far longer in its configure checks than in compiling.
#
#   scripts/web/build-deps.sh [-jN]
set -euo pipefail

jobs=4
for a in "$@"; do
    case "$a" in
        -j*) jobs=${a#-j} ;;
        *) echo "usage: $0 [-jN]" >&2; exit 2 ;;
    esac
done

here=$(cd "$(dirname "$0")" && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/rummy-web
# Source package of each library, in build order.
sources=(zlib libpng1.6 freetype harfbuzz libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer sqlite3)

command -v emcmake >/dev/null || { echo "build-deps: emscripten is missing (scripts/install-deps)" >&2; exit 1; }
"$here/deb-src.sh"

version_of() {
    apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2; exit }'
}

keytext="emcc $(emcc -dumpversion) rev 1"
for s in "${sources[@]}"; do
    v=$(version_of "$s")
    [[ -n "$v" ]] || { echo "build-deps: no source version for $s (apt-get update?)" >&2; exit 1; }
    keytext+=" $s=$v"
done
key=$(printf '%s' "$keytext" | sha256sum | cut -c1-16)
root=$cache/$key
prefix=$root/prefix
if [[ -f "$prefix/.complete" ]]; then
    echo "web dependencies cached"
    echo "$prefix"
    exit 0
fi

echo "building web dependencies into $root ($keytext)"
mkdir -p "$root/src" "$root/build" "$prefix/lib" "$prefix/include/SDL2"
printf '%s\n' "$keytext" > "$root/versions.txt"

# Sources, one folder per package (apt-get source unpacks and patches them).
for s in "${sources[@]}"; do
    if ! compgen -G "$root/src/$s-*/" >/dev/null && ! [[ -d "$root/src/$s" ]]; then
        (cd "$root/src" && apt-get source --only-source "$s=$(version_of "$s")" >/dev/null 2>&1) \
            || { echo "build-deps: apt-get source $s failed" >&2; exit 1; }
    fi
done
srcdir() {
    local d
    for d in "$root/src/$1"-*/; do
        [[ -f "$d/debian/changelog" ]] && { echo "${d%/}"; return; }
    done
    echo "build-deps: no unpacked source for $1" >&2; exit 1
}

log=$root/build.log
: > "$log"
step() { echo "  $1"; }

cm() {
    local name=$1 src=$2; shift 2
    emcmake cmake -S "$src" -B "$root/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >>"$log" 2>&1
    cmake --build "$root/build/$name" -j"$jobs" >>"$log" 2>&1
    cmake --install "$root/build/$name" >>"$log" 2>&1
}

fail() { echo "build-deps: $1 failed; see $log" >&2; tail -20 "$log" >&2; exit 1; }

have() { [[ -f "$prefix/lib/$1" ]]; }

have libz.a || { step zlib; (
    src=$(srcdir zlib); b=$root/build/zlib
    rm -rf "$b"; cp -a "$src" "$b"; cd "$b"
    emconfigure ./configure --static --prefix="$prefix"
    emmake make -j"$jobs" libz.a
    emmake make install
) >>"$log" 2>&1 || fail zlib; }

have libpng16.a || { step libpng; cm libpng "$(srcdir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$prefix" || fail libpng; }

have libfreetype.a || { step FreeType; cm freetype "$(srcdir freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON || fail freetype; }

have libharfbuzz.a || { step HarfBuzz; cm harfbuzz "$(srcdir harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_TESTS=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF || fail harfbuzz; }

have libsqlite3.a || { step SQLite; (
    src=$(srcdir sqlite3); b=$root/build/sqlite3
    mkdir -p "$b"; cd "$b"
    # The amalgamation is generated with the host's compiler and tclsh.
    "$src/configure" >/dev/null
    make sqlite3.c
    emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION
    emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
    cp sqlite3.h sqlite3ext.h "$prefix/include/"
) >>"$log" 2>&1 || fail sqlite3; }

# Compiles C files (paths under $1) into one archive $2 with the flags after
# "--", jobs at a time; the objects go to the build folder.
archive() {
    local dir=$1 lib=$2; shift 2
    local files=() flags=()
    while [[ $# -gt 0 && $1 != -- ]]; do files+=("$1"); shift; done
    shift
    flags=("$@")
    local out=$root/build/${lib%.a}
    mkdir -p "$out"
    (cd "$dir" && printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} sh -c \
        'f="$1"; o="$2/$(printf %s "$f" | tr / _).o"; shift 2; emcc -O2 -w -c "$f" -o "$o" "$@"' _ {} "$out" "${flags[@]}") \
        >>"$log" 2>&1 || return 1
    rm -f "$prefix/lib/$lib"
    emar rcs "$prefix/lib/$lib" "$out"/*.o
}
inc=(-I"$prefix/include/SDL2" -I"$prefix/include" -I"$prefix/include/freetype2" -I"$prefix/include/harfbuzz")

# SDL2: the core and the drivers of its browser configuration (the other
# drivers' files compile to nothing there, so whole folders are taken).
have libSDL2.a || {
    step SDL2
    sdl=$(srcdir libsdl2)
    (cd "$sdl/src" && ls *.c atomic/*.c audio/*.c audio/emscripten/*.c audio/disk/*.c audio/dummy/*.c \
        cpuinfo/*.c dynapi/*.c events/*.c file/*.c filesystem/emscripten/*.c haptic/*.c haptic/dummy/*.c \
        joystick/*.c joystick/emscripten/*.c joystick/virtual/*.c libm/*.c loadso/dlopen/*.c locale/*.c \
        locale/emscripten/*.c misc/*.c misc/emscripten/*.c power/*.c power/emscripten/*.c render/*.c \
        render/opengles2/*.c render/software/*.c sensor/*.c sensor/dummy/*.c stdlib/*.c thread/*.c \
        thread/generic/*.c timer/*.c timer/unix/*.c video/*.c video/emscripten/*.c video/dummy/*.c \
        video/yuv2rgb/*.c) > "$root/build/sdl2-files"
    mapfile -t sdlfiles < "$root/build/sdl2-files"
    archive "$sdl/src" libSDL2.a "${sdlfiles[@]}" -- -I"$sdl/include" || fail SDL2
    cp "$sdl"/include/*.h "$prefix/include/SDL2/"
}

# SDL2_ttf with HarfBuzz (shaping Devanagari and Gujarati) and FreeType.
have libSDL2_ttf.a || {
    step SDL2_ttf
    ttf=$(srcdir libsdl2-ttf)
    archive "$ttf" libSDL2_ttf.a SDL_ttf.c -- "${inc[@]}" -DTTF_USE_HARFBUZZ=1 || fail SDL2_ttf
    cp "$ttf/SDL_ttf.h" "$prefix/include/SDL2/"
}

# SDL2_image: PNG and JPEG through its stb backend, PNG saved with miniz.
have libSDL2_image.a || {
    step SDL2_image
    img=$(srcdir libsdl2-image)
    # Every format's file: the ones not asked for compile to stubs that refuse.
    (cd "$img" && ls IMG*.c) > "$root/build/image-files"
    mapfile -t imgfiles < "$root/build/image-files"
    archive "$img" libSDL2_image.a "${imgfiles[@]}" -- "${inc[@]}" -I"$img" \
        -DUSE_STBIMAGE -DLOAD_PNG -DLOAD_JPG -DLOAD_BMP || fail SDL2_image
    cp "$img/SDL_image.h" "$prefix/include/SDL2/"
}

# SDL2_mixer: WAVE only (the game makes its own sounds).
have libSDL2_mixer.a || {
    step SDL2_mixer
    mix=$(srcdir libsdl2-mixer)
    archive "$mix/src" libSDL2_mixer.a mixer.c music.c effect_position.c effect_stereoreverse.c \
        effects_internal.c utils.c codecs/load_aiff.c codecs/load_voc.c codecs/mp3utils.c codecs/music_wav.c \
        -- "${inc[@]}" \
        -I"$mix/src" -I"$mix/src/codecs" -I"$mix/include" -DMUSIC_WAV || fail SDL2_mixer
    cp "$mix/include/SDL_mixer.h" "$prefix/include/SDL2/"
}

# The JSON library is header-only: Debian's copy (nlohmann-json3-dev).
[[ -d "$prefix/include/nlohmann" ]] || cp -r /usr/include/nlohmann "$prefix/include/"

rm -rf "$root/build"
touch "$prefix/.complete"
echo "web dependencies built"
echo "$prefix"
