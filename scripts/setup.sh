#!/usr/bin/env bash
# Installs the Debian packages Markora needs to build, run and test. Only what is missing
# is installed, so a second run on a prepared machine returns at once.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6-dev libgl-dev
    qcoro-qt6-dev libpoppler-qt6-dev libxlsxwriter-dev libzip-dev libsqlite3-dev libstb-dev
    qtkeychain-qt6-dev
    fonts-inter fonts-roboto-unhinted fonts-material-design-icons-iconfont
    qt6-qpa-plugins libqt6svg6
    xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
