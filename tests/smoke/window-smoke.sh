#!/usr/bin/env bash
# The windowed smoke test: the real program in a window on its own virtual
# display (Xvfb on a free display number), with SDL's software renderer
# forced, replaying window-smoke.txt through every screen a player reaches.
# It fails on a non-zero exit status, an X error, a sanitizer finding, a
# wait of the script that ran out, or a run that does not end by itself.
#
#   tests/smoke/window-smoke.sh path/to/rummy
#
# Also checks that without any display the program says so in one line and
# exits with status 1.
set -uo pipefail

rummy=${1:?usage: window-smoke.sh path/to/rummy}
here=$(cd "$(dirname "$0")" && pwd)
script="$here/window-smoke.txt"
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "window smoke test FAILED: $*" >&2
    [[ -f "$work/err" ]] && { echo "---- the program's output:" >&2; cat "$work/err" >&2; }
    exit 1
}

# ---- no display at all: one line that points to --headless, status 1 ----
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$rummy" --data-dir "$work/nodisplay" --seconds 5 \
    >"$work/err" 2>&1
status=$?
[[ $status -eq 1 ]] || fail "without a display the exit status is $status, not 1"
[[ $(wc -l <"$work/err") -eq 1 ]] || fail "without a display the program printed more than one line"
grep -q -- "--headless" "$work/err" || fail "without a display the line does not suggest --headless"

# ---- a virtual display of our own; Xvfb picks a free display number ----
command -v Xvfb >/dev/null || fail "Xvfb is not installed (scripts/install-deps installs it)"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not report its display"
display=":$(head -n1 "$work/display")"

# ---- the run: the computer plays the human seat, at twice the speed; the seed
# deals two short rounds (pick another when the rules change and they grow long) ----
# A test's run: links go to a recorder, the probe to a closed local port (a
# link that reached the real opener, or a probe off the loopback, would stop
# the program).
marks=(RUMMY_UNDER_TEST=1 "RUMMY_LINK_OPENER=record:$work/links" RUMMY_PROBE_URL=http://127.0.0.1:9/)
start=$SECONDS
DISPLAY=$display SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy env "${marks[@]}" \
    timeout 240 "$rummy" --data-dir "$work/data" --auto-play --speed 2 --seed 6 --input-script "$script" \
    >"$work/err" 2>&1
status=$?
took=$((SECONDS - start))
[[ $status -eq 124 ]] && fail "the run did not end by itself within 240 s"
grep -q "reached the real link opener\|connectivity probe would fetch" "$work/err" && fail "a link or the probe left the test"
[[ $status -eq 0 ]] || fail "exit status $status"
grep -q "X Error" "$work/err" && fail "an X error"
grep -qE "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer" "$work/err" && fail "a sanitizer finding"
grep -q "did not show" "$work/err" && fail "a wait of the input script ran out"
grep -c "'ScoreBoard' showed" "$work/err" | grep -qx 2 || fail "the two tables did not both reach the score board"
cp "$work/err" "$work/run.log"

# ---- a click from the window system itself: between frames the game sleeps on
# the X connection and skips the pump while nothing came; a click must wake it ----
printf 'AT 0.5 wait LanguageSelection 40\nAT 1 wait ProfileStrip 40\nAT 1.5 quit\n' >"$work/xinput.txt"
DISPLAY=$display SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy env "${marks[@]}" \
    timeout 120 "$rummy" --data-dir "$work/xdata" --input-script "$work/xinput.txt" >"$work/err" 2>&1 &
pid=$!
DISPLAY=$display timeout 20 xdotool search --sync --name '^Rummy$' >/dev/null || fail "the window did not show"
# The window carries the game's icon for the task bar and the switcher.
if command -v xprop >/dev/null; then
    wid=$(DISPLAY=$display xdotool search --name '^Rummy$' | head -1)
    icon=
    for _ in $(seq 50); do  # the window manager's view of it may lag the map
        DISPLAY=$display xprop -id "$wid" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (64 x 64)' && icon=yes && break
        sleep 0.1
    done
    [[ -n $icon ]] || fail "the window has no icon"
fi
sleep 3  # idle frames on the language chooser
DISPLAY=$display xdotool mousemove 640 340 click 1  # English
wait "$pid"
status=$?
[[ $status -eq 0 ]] || fail "the run clicked through X ended with status $status"
grep -q "did not show" "$work/err" && fail "a click sent through X did not reach the game"

# Whatever link the run asked for is in the recorder: web addresses only.
if [[ -s "$work/links" ]]; then
    grep -qv '^https\?://' "$work/links" && fail "the recorder holds something else than a web address: $(cat "$work/links")"
fi

echo "window smoke test passed in ${took}s on display $display"
cat "$work/run.log"
