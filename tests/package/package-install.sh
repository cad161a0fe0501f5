#!/usr/bin/env bash
# The Debian package as a player's machine gets it: built from this build
# folder, unpacked with dpkg -x into a scratch root, and the installed game
# started from there the way its desktop entry starts it.
#   package-install.sh BUILD_DIR APP_ID VERSION
# Exit status 77 (skipped) without dpkg-deb or cpack.
set -euo pipefail
build=$1 app_id=$2 version=$3

for tool in dpkg-deb cpack; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log" >&2
    fail "cpack could not build the package"
fi
deb=$(find "$tmp/out" -maxdepth 1 -name '*.deb' | head -n 1)
[[ -n "$deb" ]] || fail "cpack made no .deb"

# Every library the programs open at run time, and the fonts, are dependencies.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for need in libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libnotify4 libasound2 libsecret-1-0 \
            fonts-dejavu-core fonts-noto-core libsdl2-2.0-0 libc6; do
    [[ ",$depends," == *[\ ,]"$need"[\ ,\(]* ]] || fail "Depends does not name $need"
done
[[ $(dpkg-deb --field "$deb" Version) == "$version" ]] || fail "the package's version is not $version"

root=$tmp/root
dpkg -x "$deb" "$root"
usr=$root/usr
for f in games/rummy bin/rummy-server share/rummy/server/moregames.json share/rummy/server/social.json \
         "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
         share/man/man6/rummy.6.gz share/man/man1/rummy-server.1.gz \
         share/doc/rummy/copyright share/doc/rummy/changelog.gz; do
    [[ -s "$usr/$f" ]] || fail "the package has no /usr/$f"
done
for size in 16 22 24 32 48 64 128 256 512; do
    icon="$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [[ -s "$icon" ]] || fail "no ${size}x${size} icon"
    # A PNG whose header states the size of its folder.
    read -r w h < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4, $7*256+$8}')
    [[ "$w $h" == "$size $size" ]] || fail "the ${size}x${size} icon is ${w}x${h}"
done

# The installed programs say their version.
[[ $("$usr/games/rummy" --version) == "rummy $version" ]] || fail "rummy --version"
[[ $("$usr/bin/rummy-server" --version) == "rummy-server $version" ]] || fail "rummy-server --version"
# The installed server takes its data from the installation, not the build tree.
"$usr/bin/rummy-server" --help | grep -qF "$usr/share/rummy/server/moregames.json" ||
    fail "rummy-server does not use the installed data: $("$usr/bin/rummy-server" --help | grep more-games)"

# The desktop entry's command, run from the installed folder, without a window.
exec_line=$(sed -n 's/^Exec=//p' "$usr/share/applications/$app_id.desktop")
[[ -n "$exec_line" ]] || fail "the desktop entry has no Exec line"
read -r -a command <<<"$exec_line"
mkdir -p "$tmp/data"
env RUMMY_UNDER_TEST=1 RUMMY_LINK_OPENER="record:$tmp/links.txt" RUMMY_PROBE_URL=http://127.0.0.1:9/ \
    RUMMY_BACKEND_URL=http://127.0.0.1:9 RUMMY_SOCIAL_URL=http://127.0.0.1:9 \
    RUMMY_MORE_GAMES_URL=http://127.0.0.1:9/moregames.json SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    DBUS_SESSION_BUS_ADDRESS= XDG_RUNTIME_DIR= \
    "$usr/games/${command[0]}" "${command[@]:1}" --headless --frames 30 --data-dir "$tmp/data" \
    >"$tmp/run.log" 2>&1 || { cat "$tmp/run.log" >&2; fail "the installed game did not run"; }
[[ -s "$tmp/data/prefs.sqlite" ]] || fail "the installed game saved nothing in its data folder"
echo "the package installs and its game runs"
