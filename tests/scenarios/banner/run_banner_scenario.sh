#!/bin/sh
# Starts of the real game, headless, against a banner host on loopback.
# usage: run_banner_scenario.sh ARENA BANNER_HOST REPRODUCER_JPEG SCRIPT_DIR CASE
#   own_files     a list that names the game's own files: the profile and those files stay as they were
#   bad_pictures  pictures that crashed or overran the old image reader (a 16-bit PNG, a JPEG with a
#                 fill byte before its start, a JPEG with an oversized Huffman table): the game
#                 starts normally on every later start, and the pictures are dropped from the cache
#   slow_host     a file that never arrives: the boot goes on after a few seconds, and a download cut
#                 off by a killed game leaves no .part file past the next start
#   many_entries  a list of 3000 entries: 32 are kept and fetched 4 at a time
set -u
arena="$1"
host="$2"
reproducer="$3"
dir="$4"
case="$5"

work=$(mktemp -d)
host_pid=""
cleanup() {
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

"$host" "$work/port" "$reproducer" &
host_pid=$!
for i in $(seq 1 100); do
    [ -s "$work/port" ] && break
    sleep 0.05
done
[ -s "$work/port" ] || fail "the banner host did not start"
base="http://127.0.0.1:$(cat "$work/port")"

# One start of the game; its output goes to $work/LOG.log and is shown.
start() {
    log="$work/$1.log"
    shift
    "$arena" --headless --profile-dir "$profile" "$@" >"$log" 2>&1
    code=$?
    cat "$log"
    return $code
}
prefs() { "$arena" --profile-dir "$profile" prefs "$@" 2>&1; }

# A player who agreed to the terms and has played once, on a profile folder of their own.
new_player() {
    profile="$work/$1"
    mkdir -p "$profile"
    prefs set --int AgreementCheck 1 >/dev/null || fail "cannot write the preferences"
    ARENA_BANNER_LIST_URL= start "$1-first" --frames 300 || fail "the first start failed"
    "$arena" --profile-dir "$profile" profile show >"$work/$1-profile.txt" 2>&1 || fail "no profile after the first start"
}

# Starts with the banner list LIST until its every file has been fetched (the period is stored).
# Headless frames race ahead of the network, so the starts run ever more frames.
fetch_all() {
    list="$1"
    attempt=0
    for frames in 20000 20000 60000 200000 600000 600000; do
        attempt=$((attempt + 1))
        ARENA_BANNER_LIST_URL="$base/$list" start "fetch$attempt" --frames $frames ||
            fail "start $attempt with $list exited with $?"
        prefs list >/dev/null || fail "the preferences store cannot be read any more"
        prefs get BannerInfo3 >/dev/null && return 0
    done
    fail "the files of $list were never all fetched"
}

case "$case" in
own_files)
    new_player player
    cp "$profile/analytics.jsonl" "$work/analytics-before.jsonl"
    fetch_all hostile/list.txt
    grep -rl "hostile bytes" "$profile" && fail "a file of the game was replaced by a download"
    "$arena" --profile-dir "$profile" profile show >"$work/profile-after.txt" 2>&1 || fail "the profile is gone"
    cat "$work/profile-after.txt"
    grep -q '"nickName":"Player"' "$work/profile-after.txt" || fail "the profile does not read back"
    [ "$(prefs get AgreementCheck)" = "1" ] || fail "the preferences store lost its values"
    head -c "$(wc -c <"$work/analytics-before.jsonl")" "$profile/analytics.jsonl" | cmp -s - "$work/analytics-before.jsonl" ||
        fail "analytics.jsonl was rewritten"
    head -n 1 "$profile/bannerinfo3.txt" | grep -qx "1" || fail "bannerinfo3.txt does not hold the list"
    grep -q "^$base/files/prefs.sqlite$" "$profile/bannerinfo3.txt" || fail "bannerinfo3.txt does not hold the list"
    # Only the one picture of the list was stored, in the banner folder under a derived name.
    ls "$profile/banners"
    [ "$(ls "$profile/banners" | wc -l)" -eq 1 ] || fail "the banner folder should hold exactly the one picture"
    ls "$profile/banners" | grep -Eqx "[0-9a-f]{16}\.png" || fail "a banner file is stored under a name the list chose"
    grep -q "banner file not fetched, neither a picture nor a video: $base/files/prefs.sqlite" "$work"/fetch*.log ||
        fail "the refused entries are not in the log"
    # The next start runs on the kept profile and shows the picture from the cache.
    start again --script "$dir/shows_cached_banner.txt" || fail "the next start failed"
    ;;
bad_pictures)
    # One picture at a time, each for a player of its own. Twice from the cache: each start
    # reaches the lobby. The first meets the picture, refuses it and removes it; the second finds
    # none left.
    for file in deep16.png fill.jpg huffman.jpg; do
        new_player "player-$file"
        rm -f "$work"/fetch*.log
        fetch_all "$file/list.txt"
        start "$file-cached1" --script "$dir/starts_normally.txt" || fail "the first start from the cache failed (exit $?)"
        grep -h "not shown" "$work"/fetch*.log "$work/$file-cached1.log" |
            grep -q "$base/files/$file not shown: .*not a readable picture" || fail "$file was never offered to the decoder"
        [ -z "$(ls "$profile/banners")" ] || fail "$file stays in the cache"
        start "$file-cached2" --script "$dir/starts_normally.txt" || fail "the second start from the cache failed (exit $?)"
    done
    ;;
slow_host)
    new_player player
    # The boot waits a few seconds, not for the file that never comes.
    ARENA_BANNER_LIST_URL="$base/slow/list.txt" start slow --script "$dir/starts_normally.txt" ||
        fail "the boot waited for a file that never arrives"
    grep -Eq "(banner files: [0-9]+ still on the way|banner list: not here) after 3 s" "$work/slow.log" ||
        fail "the wait is not in the log"
    # A game killed in the middle of a download leaves its .part file; the next start removes it.
    rm -f "$work/killed.log"
    ARENA_BANNER_LIST_URL="$base/slow/list.txt" "$arena" --headless --profile-dir "$profile" --frames 100000000 \
        >"$work/killed.log" 2>&1 &
    game=$!
    for i in $(seq 1 200); do
        ls "$profile"/banners/*.part >/dev/null 2>&1 && break
        sleep 0.05
    done
    kill -9 "$game"
    wait "$game" 2>/dev/null
    ls "$profile"/banners/*.part >/dev/null 2>&1 || fail "no download was under way"
    ARENA_BANNER_LIST_URL= start after_kill --frames 10 || fail "the start after the kill failed"
    ls "$profile"/banners/*.part >/dev/null 2>&1 && fail "the unfinished download is still there"
    grep -q "banner files: removed 1 unfinished downloads" "$work/after_kill.log" || fail "the clean-up is not in the log"
    ;;
many_entries)
    new_player player
    fetch_all many/list.txt
    grep -q "banner list: 3000 entries, only the first 32 are used" "$work"/fetch*.log || fail "the cap is not in the log"
    grep -q "banner files: 32 to fetch, 4 at a time" "$work"/fetch*.log || fail "the download limit is not in the log"
    [ "$(ls "$profile/banners" | wc -l)" -eq 32 ] || fail "the banner folder should hold 32 files"
    ;;
*)
    fail "unknown case $case"
    ;;
esac
echo "PASS: $case"
exit 0
