#!/bin/sh
# The leaderboard end to end: the real game, headless, against arena-leaderboard on loopback.
# usage: run_rank_scenario.sh ARENA LEADERBOARD RANK_SEED SCRIPT_DIR WORK_DIR
#   1. a run of stage 1 ends: its score (the profile's experience) is on the server
#   2. the ranking popup: the player's own row, the first page, and scrolling to the end loads the
#      next pages into the same few cells; a new nickname moves the entry on the server
#   3. the server is gone: the popup shows its error display and the game plays on
set -u
arena="$1"
server="$2"
seed="$3"
dir="$4"
work="$5"

if [ ! -x "$server" ]; then
    echo "skipped: this build has no leaderboard server ($server)"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work/profile"
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# A free port: the server refuses to start on a taken one, so try a few.
for try in 1 2 3 4 5 6 7 8; do
    port=$((20000 + ($$ * 7 + try * 977) % 30000))
    "$server" --port "$port" --db "$work/board.db" --game-codes arena --rate 0 >"$work/server.log" 2>&1 &
    server_pid=$!
    for i in $(seq 1 50); do
        "$seed" "http://127.0.0.1:$port" arena season1 ask probe >/dev/null 2>&1 && break 2
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$server_pid" 2>/dev/null
    server_pid=""
done
[ -n "$server_pid" ] || fail "the leaderboard server did not start: $(cat "$work/server.log")"
base="http://127.0.0.1:$port"
"$seed" "$base" arena season1 45 || fail "the board could not be filled"

export ARENA_NETWORK=online ARENA_RANK_SERVER_MAIN="$base/" ARENA_RANK_SERVER_TYPE=1 \
    ARENA_RANK_GAME_CODE=arena ARENA_RANK_BOARD_NAME=season1
play() {
    log="$work/$1.log"
    "$arena" --headless --scene main --seed 5 --profile-dir "$work/profile" --script "$dir/$1.txt" >"$log" 2>&1
    code=$?
    cat "$log"
    [ $code -eq 0 ] || fail "$1.txt exited $code"
}
entry_key() {
    sed -n 's/^RankEntryKey = //p' "$work/$1.log" | tail -n 1
}

play run_ends
key=$(entry_key run_ends)
[ ${#key} -gt 13 ] || fail "no entry was posted (RankEntryKey '$key')"
exp=$("$arena" profile show --profile-dir "$work/profile" | head -n 1 | sed -n 's/.*"exp":\([0-9]*\).*/\1/p')
reply=$("$seed" "$base" arena season1 ask "$key")
[ "$reply" = "1&46&$exp" ] || fail "the server has '$reply' for the player, expected rank 46 with $exp"

play board
cells=$(grep -c '^ *RankItem (' "$work/board.log")
echo "cells for 46 rows: $cells"
[ "$cells" -ge 10 ] && [ "$cells" -le 17 ] || fail "$cells cells for 46 rows: the list does not recycle its cells"
moved=$(entry_key board)
[ "$moved" != "$key" ] || fail "the nickname change did not move the entry"
[ "$("$seed" "$base" arena season1 ask "$moved")" = "1&46&$exp" ] || fail "the entry is not under the new nickname"
[ "$("$seed" "$base" arena season1 ask "$key")" = "1&0&0" ] || fail "the old nickname still has an entry"

kill "$server_pid"
wait "$server_pid" 2>/dev/null
server_pid=""
play offline
grep -q "^Rank Error " "$work/offline.log" || fail "the failed requests were not logged"
echo "leaderboard scenario passed"
