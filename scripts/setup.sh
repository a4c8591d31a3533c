#!/usr/bin/env bash
# Makes sure the Debian packages Markora needs to build, run and test are installed.
# On a prepared machine it does nothing and prints nothing, so it never needs the network.
# Only real package names belong here: dpkg never reports a virtual name as installed.
set -euo pipefail

# package|why
needed=(
    "build-essential|C++ compiler and dpkg-shlibdeps for the package"
    "cmake|build system"
    "ninja-build|build system"
    "pkg-config|finding the libraries"
    "qt6-base-dev|Qt Widgets, Network, Concurrent, PrintSupport, Test"
    "qt6-base-dev-tools|Qt's moc and rcc"
    "qt6-svg-dev|the logo and icons"
    "libgl-dev|Qt Gui's OpenGL headers"
    "qcoro-qt6-dev|asynchronous flows"
    "libpoppler-qt6-dev|PDF pages"
    "libpoppler-private-dev|glyph positions of a PDF's text layer"
    "libxlsxwriter-dev|Excel reports"
    "libzip-dev|backups"
    "libsqlite3-dev|the database"
    "libstb-dev|cubic image resizing"
    "libtesseract-dev|the built-in text recognition"
    "tesseract-ocr-eng|the built-in text recognition's English model"
    "qt6-httpserver-dev|the recognition service program"
    "qtkeychain-qt6-dev|keeping the recognition key in the system's credential store"
    "fonts-inter|interface typeface (embedded at build time)"
    "fonts-roboto-unhinted|report typeface (embedded at build time)"
    "fonts-material-design-icons-iconfont|icons (embedded at build time)"
    "fonts-wqy-microhei|Chinese, Japanese and Korean text in the PDF reports (found through fontconfig)"
    "poppler-utils|the report tests read written PDFs with pdffonts, pdfimages and pdftotext"
    "qt6-qpa-plugins|Qt's window system plugins"
    "libqt6svg6|Qt Svg at run time"
    "xvfb|headless window tests"
    "xauth|headless window tests"
    "desktop-file-utils|checking the desktop entry"
    "appstream|checking the AppStream metadata"
)

missing=()
reasons=()
for entry in "${needed[@]}"; do
    package=${entry%%|*}
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    if [ "$status" != "installed" ]; then
        missing+=("$package")
        reasons+=("  $package: ${entry#*|}")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Markora needs these Debian packages, which are not installed:"
printf '%s\n' "${reasons[@]}"

if [ "$(id -u)" -ne 0 ]; then
    echo "Install them as root, then run this command again:"
    echo "  sudo apt-get install --no-install-recommends ${missing[*]}"
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
