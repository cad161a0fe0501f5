#!/bin/bash
# The layer check on small trees of its own: each breaks one rule, and the
# check must name the include and fail; a tree that keeps every rule passes.
#   tests/tools/layer-check.sh tools/include-matrix.py
set -u
CHECK=${1:?usage: layer-check.sh INCLUDE_MATRIX_PY}
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fails=0

# tree NAME FILE:INCLUDE... : src/<FILE> holding one #include "<INCLUDE>" each
tree() {
    local root=$T/$1; shift
    mkdir -p "$root/src"
    for spec in "$@"; do
        local file=${spec%%:*} inc=${spec#*:}
        mkdir -p "$root/src/$(dirname "$file")"
        touch "$root/src/$file"
        [ "$inc" = "$spec" ] || echo "#include \"$inc\"" >> "$root/src/$file"
    done
    echo "$root"
}

# expect NAME STATUS TEXT TREE: the check's exit status and a line it prints
expect() {
    local name=$1 status=$2 text=$3 root=$4 out rc
    out=$(python3 "$CHECK" --check "$root" 2>&1); rc=$?
    if [ "$rc" != "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
        echo "FAIL $name: exit $rc (want $status), want a line with: $text"
        echo "$out" | sed 's/^/    /'
        fails=$((fails + 1))
    fi
}

expect "downward includes pass" 0 "every include points the right way" \
    "$(tree ok table/Dealer.cpp:ui/SceneKit.h ui/SceneKit.h:lang/LocalizedText.h lang/LocalizedText.h:core/UserPrefs.h core/UserPrefs.h)"
expect "a lower folder includes a higher one" 1 \
    'src/table/Dealer.cpp: #include "shell/AdManager.h": table lies below shell' \
    "$(tree up table/Dealer.cpp:shell/AdManager.h shell/AdManager.h)"
expect "two folders include each other" 1 "src/rewards and src/shell include each other" \
    "$(tree pair rewards/Wheel.cpp:shell/AdManager.h shell/AdManager.cpp:rewards/Wheel.h rewards/Wheel.h shell/AdManager.h)"
expect "a folder outside the order" 1 "src/pool: a folder without a place in the layer order" \
    "$(tree stray pool/Pool.cpp:table/Dealer.h table/Dealer.h)"
expect "the table names a seat" 1 "the table includes neither the human seat nor the bots" \
    "$(tree seat table/BoardManager.cpp:bots/Bot.h bots/Bot.h)"
expect "the rules use only the standard library" 1 "the rules use only the standard library" \
    "$(tree rules rules/Round.cpp:engine/Log.h engine/Log.h; echo '#include <SDL.h>' >> "$T/rules/src/rules/Round.cpp")"

[ "$fails" = 0 ] && echo "layer check: every broken rule was caught"
exit $((fails > 0))
