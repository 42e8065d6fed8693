#!/usr/bin/env bash
# Fails when a C++ source of the tree is not formatted by .clang-format; `--fix` formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
    echo "clang-format-14 is missing (tools/install-deps.sh installs it)" >&2
    exit 2
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    "$format" -i "${files[@]}"
    exit 0
fi
if ! "$format" --dry-run --Werror "${files[@]}"; then
    echo "Not formatted: run tools/check-format.sh --fix" >&2
    exit 1
fi
echo "Formatting: ${#files[@]} files as .clang-format says"
