#!/bin/sh
# Two starts of the game on one fresh profile folder: the first agrees to the terms, the second
# must skip the agreement and quit through the back key's dialog.
# usage: run_boot_scenario.sh ARENA SCRIPT_DIR
set -u
arena="$1"
dir="$2"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
out="$profile/first.log"
"$arena" --headless --profile-dir "$profile" --script "$dir/first_start.txt" >"$out" 2>&1 || { cat "$out"; exit 1; }
cat "$out"
grep -q "^AgreementCheck is not set" "$out" || { echo "the agreement was stored before agree was pressed"; exit 1; }
grep -q "^AgreementCheck = 1" "$out" || { echo "agree did not store AgreementCheck = 1"; exit 1; }
out="$profile/second.log"
"$arena" --headless --profile-dir "$profile" --script "$dir/second_start.txt" >"$out" 2>&1 || { cat "$out"; exit 1; }
cat "$out"
grep -q "dialog Exit?: Do you wants exit game?" "$out" || { echo "the back key did not ask to quit"; exit 1; }
grep -q "dialog Exit?: Yes" "$out" || { echo "the quit dialog was not answered yes"; exit 1; }
exit 0
