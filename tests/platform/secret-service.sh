#!/usr/bin/env bash
# Runs the tests of the desktop's secret store against a real secret
# service: a private D-Bus session bus (dbus-run-session) with a GNOME
# Keyring daemon of its own, whose keyring lives in a temporary home that
# is removed afterwards. Nothing of the user's own keyring is touched.
#
#   secret-service.sh TEST_PLATFORM_BINARY
#
# Exits 77 (skipped) when dbus-run-session or gnome-keyring-daemon is not
# installed (scripts/install-deps installs both).
set -euo pipefail

bin=${1:?usage: secret-service.sh TEST_PLATFORM_BINARY}
for tool in dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "secret-service: $tool is not installed; skipped"
        exit 77
    fi
done

home=$(mktemp -d "${TMPDIR:-/tmp}/rummy-keyring-XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run"
chmod 700 "$home/run"

export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/run" RUMMY_SECRET_SERVICE_TEST=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export RUMMY_PROBE_URL=http://127.0.0.1:9/ RUMMY_BACKEND_URL=http://127.0.0.1:9 RUMMY_SOCIAL_URL=http://127.0.0.1:9
export RUMMY_MORE_GAMES_URL=http://127.0.0.1:9/moregames.json
unset DBUS_SESSION_BUS_ADDRESS

# Inside the private session: a keyring daemon unlocked with a throwaway
# password (it creates the login keyring on first use), then the tests.
# The daemon leaves when the session bus goes. A test skipped here (no bus
# seen, no service) fails the run: these tests are the point of it.
out="$home/out.txt"
status=0
timeout 120 dbus-run-session -- bash -c '
    printf %s rummy-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null || {
        echo "secret-service: gnome-keyring-daemon did not start" >&2; exit 1; }
    exec "$0" --gtest_filter="DesktopSecretStore*"
' "$bin" >"$out" 2> >(grep -v "Failed to set fd limit" >&2) || status=$?
cat "$out"
if [[ $status -ne 0 ]]; then
    echo "secret-service: the tests failed (status $status)" >&2
    exit 1
fi
if grep -q '^\[  SKIPPED \]' "$out" || ! grep -q '^\[  PASSED  \] [1-9]' "$out"; then
    echo "secret-service: the tests did not run against the secret service" >&2
    exit 1
fi
