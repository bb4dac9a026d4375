#!/bin/sh
# Moves a profile between two user data folders with `arena profile export` and `import`, and
# checks that a file that does not decode changes nothing and fails with one line and exit 2.
# Usage: profile_transfer.sh ARENA WORKDIR
set -u
arena=$1
work=$2
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

# A profile on the first machine, made by its first start.
"$arena" --headless --scene main --frames 30 --profile-dir "$work/a" >/dev/null 2>&1 || fail "first start"
"$arena" profile show --profile-dir "$work/a" >"$work/a.json" || fail "show a"
"$arena" profile export "$work/moved.txt" --profile-dir "$work/a" || fail "export"

# The second machine has its own profile, which the import replaces.
"$arena" --headless --scene main --frames 30 --profile-dir "$work/b" >/dev/null 2>&1 || fail "second start"
"$arena" --profile-dir "$work/b" profile import "$work/moved.txt" || fail "import"
"$arena" profile show --profile-dir "$work/b" >"$work/b.json" || fail "show b"
[ "$(head -n 1 "$work/a.json")" = "$(head -n 1 "$work/b.json")" ] || fail "profiles differ: $(cat "$work/a.json" "$work/b.json")"

# A damaged file: exit 2, one line, the stored profile as it was.
printf 'not an export\n' >"$work/bad.txt"
"$arena" profile import "$work/bad.txt" --profile-dir "$work/b" >"$work/out.txt" 2>&1
code=$?
[ $code -eq 2 ] || fail "bad import exit $code"
[ "$(wc -l <"$work/out.txt")" -eq 1 ] || fail "bad import said: $(cat "$work/out.txt")"
grep -q "does not decrypt with the configured export key" "$work/out.txt" || fail "bad import said: $(cat "$work/out.txt")"
"$arena" profile show --profile-dir "$work/b" >"$work/b2.json" || fail "show b again"
cmp -s "$work/b.json" "$work/b2.json" || fail "the bad import changed the profile"
# Nothing is created for an import that cannot be decoded.
"$arena" profile import "$work/bad.txt" --profile-dir "$work/c" >/dev/null 2>&1
[ ! -e "$work/c/prefs.sqlite" ] || fail "a bad import created a store"
echo "profile moved: $(head -c 60 "$work/b.json")"
