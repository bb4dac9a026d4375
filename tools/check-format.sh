#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format (the repository's .clang-format)
# makes of it; `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${files[@]}"
echo "formatting clean: ${#files[@]} files"
