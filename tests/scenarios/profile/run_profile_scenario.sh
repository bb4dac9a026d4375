#!/bin/sh
# A player's starts on one profile folder: one with the right key, one with a wrong key (the
# profile is kept aside and a new one starts), one with the right key again (the first profile is
# back), and one after another program stored a number as the profile (kept aside, and the newest
# backup this key reads is restored).
# usage: run_profile_scenario.sh ARENA SCRIPT_DIR
set -u
arena="$1"
dir="$2"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
keyA=ScenarioProfileKeyA_0123456789ab
keyB=ScenarioProfileKeyB_0123456789ab
fail() { echo "$1"; exit 1; }
start() {  # start KEY SEED SCRIPT LOG
    ARENA_PROFILE_KEY="$1" "$arena" --headless --seed "$2" --profile-dir "$profile" --script "$dir/$3" >"$profile/$4" 2>&1
    rc=$?
    cat "$profile/$4"
    [ $rc -eq 0 ] || fail "$3 failed with exit code $rc"
}
value() {  # value LOG KEY: what the script's "prefs get KEY" printed
    sed -n "s/^$2 = //p" "$profile/$1"
}

start $keyA 1 first_start.txt first.log
first=$(value first.log GameData)
[ -n "$first" ] || fail "the first start saved no profile"

start $keyB 2 damaged_start.txt wrong.log
[ "$(value wrong.log GameData.damaged)" = "$first" ] || fail "the wrong key's start did not keep the profile as GameData.damaged"
stranger=$(value wrong.log GameData)
[ -n "$stranger" ] && [ "$stranger" != "$first" ] || fail "the wrong key's start saved no new profile"

start $keyA 3 restored_start.txt right.log
grep -q "the profile kept as GameData.damaged is restored" "$profile/right.log" || fail "the restore was not logged"
[ "$(value right.log GameData)" = "$first" ] || fail "the first profile is not back"
[ "$(value right.log GameData.damaged.2)" = "$stranger" ] || fail "the wrong key's profile was not kept as GameData.damaged.2"

"$arena" --profile-dir "$profile" prefs set --int GameData 42 || fail "could not store a number as the profile"
start $keyA 4 restored_start.txt number.log
grep -q "the saved profile holds the number 42 instead of text; it is kept as GameData.damaged.3" "$profile/number.log" ||
    fail "the number was not logged as kept aside"
[ "$(value number.log GameData.damaged.3)" = "42" ] || fail "the number was not kept as GameData.damaged.3"
[ "$(value number.log GameData)" = "$first" ] || fail "the newest backup of this key was not restored"
[ "$(value number.log GameData.damaged.2)" = "$stranger" ] || fail "an earlier backup was replaced"
exit 0
