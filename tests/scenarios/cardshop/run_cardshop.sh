#!/bin/sh
# Two starts on one profile folder and a fixed calendar: the first takes both packs of the card
# shop's first set, the second comes back just before the set's four hours are up and sees the
# next set drawn while the shop is open.
# usage: run_cardshop.sh ARENA SCRIPT_DIR
set -u
arena="$1"
dir="$2"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
run() {  # run CLOCK SCRIPT
    "$arena" --headless --scene main --seed 5 --clock "$1" --profile-dir "$profile" --script "$dir/$2" >"$profile/log" 2>&1
    rc=$?
    cat "$profile/log"
    [ $rc -eq 0 ] || { echo "$2 failed with exit code $rc"; exit 1; }
}
run 2026-12-22T10:00:00 buy_packs.txt
run 2026-12-22T13:59:50 renewed.txt
exit 0
