#!/bin/sh
# usage: run_settings_scenario.sh ARENA SCRIPT_DIR PROFILE_DIR
# Two starts of the game on one profile: the first toggles every setting, the second finds them.
set -u
arena="$1"
dir="$2"
profile="$3"
rm -rf "$profile"
mkdir -p "$profile"
for script in toggle restart; do
    "$arena" --headless --scene main --profile-dir "$profile" --script "$dir/$script.txt" >"$profile/$script.log" 2>&1
    code=$?
    cat "$profile/$script.log"
    [ $code -eq 0 ] || { echo "FAIL: $script.txt exited $code"; exit 1; }
done
grep -q '"soundState":1,"notificationState":1,"languageType":0' "$profile/toggle.log" ||
    { echo "FAIL: the stored settings are not what the popup showed"; exit 1; }
echo "settings scenario passed"
