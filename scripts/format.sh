#!/usr/bin/env bash
# Formats every C++ source of the project with clang-format and the project's .clang-format.
#   scripts/format.sh           rewrites the files in place
#   scripts/format.sh --check   changes nothing; lists each file that differs and fails
# Format output differs between clang-format versions; the project's files are formatted with
# version 14 (Debian 12's), which this script prefers when several are installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tool=clang-format-14
command -v "$tool" >/dev/null || tool=clang-format
if ! command -v "$tool" >/dev/null; then
    echo "format: clang-format is not installed"
    exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    if ! "$tool" --dry-run -Werror "${files[@]}" 2>/tmp/markora-format.$$; then
        grep -o '^[^:]*:[0-9]*:[0-9]*: error' /tmp/markora-format.$$ | cut -d: -f1 | sort -u \
            | sed 's/^/format: not formatted: /'
        head -n 20 /tmp/markora-format.$$
        rm -f /tmp/markora-format.$$
        echo "format: run scripts/format.sh to format them"
        exit 1
    fi
    rm -f /tmp/markora-format.$$
    echo "format: ${#files[@]} files formatted"
else
    "$tool" -i "${files[@]}"
fi
