#!/usr/bin/env bash
# Sets up the machine, builds Markora and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" --target markora
exec "${MARKORA_BUILD_DIR:-$root/build}/host/markora" "$@"
