#!/usr/bin/env bash
# Runs scripts/setup.sh against fake package tools: on a prepared machine it must stay silent
# and never reach apt-get; without root it must name the install line instead of prompting.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

cat > "$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
# The last argument is the package; FAKE_MISSING names the one package to report absent.
for last; do :; done
if [ "$last" = "${FAKE_MISSING:-}" ]; then echo "not-installed"; else echo "installed"; fi
FAKE
cat > "$work/bin/apt-get" <<FAKE
#!/bin/sh
echo "apt-get \$*" >> "$work/apt-calls"
FAKE
cat > "$work/bin/sudo" <<FAKE
#!/bin/sh
echo "sudo \$*" >> "$work/apt-calls"
FAKE
cat > "$work/bin/id" <<'FAKE'
#!/bin/sh
echo "${FAKE_UID:-1000}"
FAKE
chmod +x "$work/bin/"*

fail() { echo "FAIL: $*"; exit 1; }

# Everything installed: nothing printed, nothing run.
out=$(PATH="$work/bin:$PATH" FAKE_UID=1000 bash "$root/scripts/setup.sh" 2>&1) || fail "setup.sh failed: $out"
[ -z "$out" ] || fail "setup.sh printed on a prepared machine: $out"
[ ! -e "$work/apt-calls" ] || fail "setup.sh ran: $(cat "$work/apt-calls")"
out=$(PATH="$work/bin:$PATH" FAKE_UID=0 bash "$root/scripts/setup.sh" 2>&1) || fail "setup.sh failed as root: $out"
[ -z "$out" ] && [ ! -e "$work/apt-calls" ] || fail "setup.sh did work as root on a prepared machine"

# One package missing, no root: names it and the command to run, runs nothing, fails.
if out=$(PATH="$work/bin:$PATH" FAKE_UID=1000 FAKE_MISSING=libzip-dev bash "$root/scripts/setup.sh" 2>&1); then
    fail "setup.sh succeeded with a package missing"
fi
[ ! -e "$work/apt-calls" ] || fail "setup.sh ran without root: $(cat "$work/apt-calls")"
grep -q "libzip-dev: backups" <<<"$out" || fail "the missing package and its reason are not named: $out"
grep -q "sudo apt-get install --no-install-recommends libzip-dev$" <<<"$out" || fail "no install line: $out"

# One package missing as root: installs just that one.
PATH="$work/bin:$PATH" FAKE_UID=0 FAKE_MISSING=libzip-dev bash "$root/scripts/setup.sh" >/dev/null
grep -q "apt-get install -y -qq --no-install-recommends libzip-dev$" "$work/apt-calls" || fail "did not install: $(cat "$work/apt-calls")"
echo "PASS"
