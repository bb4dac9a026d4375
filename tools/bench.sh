#!/usr/bin/env bash
# Builds and runs every benchmark in bench/. The render benchmark needs a display; without one it
# runs in a virtual X display (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
status=0
for b in build/bench/*/bench_*; do
  [ -x "$b" ] || continue
  echo "== $b"
  if [ -z "${DISPLAY:-}" ] && [ "$(basename "$b")" = bench_render ]; then
    xvfb-run -a -s "-screen 0 1280x720x24" "$b" "$@" || status=1
  else
    "$b" "$@" || status=1
  fi
done
exit $status
