#!/usr/bin/env bash
# Configures (once) and builds Markora into ./build. Extra arguments go to cmake --build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${MARKORA_BUILD_DIR:-$root/build}"
werror=OFF
# Builds on this two-core machine are serialised: whoever builds holds the lock.
if [ "${CI:-}" != "true" ] && command -v flock >/dev/null; then
    exec 9>/tmp/markora-build.lock
    flock 9
fi
[ "${CI:-}" = "true" ] && werror=ON
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARKORA_WERROR=$werror
fi
cmake --build "$build" "$@"
