#!/bin/sh
# Runs a program in a virtual X display; exit 77 (skipped) where xvfb-run is not installed.
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed; skipping"
    exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
