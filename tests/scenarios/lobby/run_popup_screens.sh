#!/bin/sh
# Runs popup_screens.txt in a virtual X display and checks that both screenshots are real
# pictures. Skipped (exit 77) where xvfb-run is not installed.
# usage: run_popup_screens.sh ARENA PNG_CHECK OUTDIR
arena="$1"; check="$2"; out="$3"
script="$(cd "$(dirname "$0")" && pwd)/popup_screens.txt"
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed; skipping the popup screenshots"
    exit 77
fi
rm -rf "$out" && mkdir -p "$out" && cd "$out" || exit 1
xvfb-run -a -s "-screen 0 1280x720x24" "$arena" --scene main --profile-dir "$out/profile" --script "$script" || exit 1
"$check" nickname.png 1280 720 && "$check" rate.png 1280 720
