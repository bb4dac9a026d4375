#!/bin/sh
# Renders the render test scene under Xvfb and checks that the screenshot is a real picture.
# usage: gui_smoke.sh ARENA PNG_CHECK OUTPUT.png
arena="$1"; check="$2"; out="$3"
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed; skipping the GUI smoke test"
    exit 77
fi
rm -f "$out"
xvfb-run -a -s "-screen 0 1280x720x24" "$arena" --scene rendertest --frames 30 --screenshot "$out" || exit 1
exec "$check" "$out" 1280 720
