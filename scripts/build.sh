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
launcher=()
# A compiler cache, when the machine has one, lets several checkouts share their objects.
if command -v ccache >/dev/null; then
    # Precompiled headers are cacheable when the cache ignores their time stamps.
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARKORA_WERROR=$werror "${launcher[@]}"
fi
cmake --build "$build" "$@"
