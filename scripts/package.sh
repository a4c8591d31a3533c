#!/usr/bin/env bash
# Builds Markora and its Debian package (build/markora_<version>_<arch>.deb).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${MARKORA_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
cd "$build"
cpack -G DEB
