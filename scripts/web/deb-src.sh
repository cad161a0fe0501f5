#!/usr/bin/env bash
# Makes Debian's source packages reachable for `apt-get source`: adds a
# deb-src entry beside the deb entries when none exists, then refreshes the
# package lists. Does nothing when a deb-src entry is already there.
set -euo pipefail

if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    exit 0
fi

if [[ $(id -u) -eq 0 ]]; then as_root=(); else as_root=(sudo); fi

entry=/etc/apt/sources.list.d/rummy-deb-src.sources
echo "adding Debian source entries in $entry"
"${as_root[@]}" tee "$entry" >/dev/null <<'SRC'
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
SRC
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
