#!/usr/bin/env bash
# Builds the Debian package from a finished build, unpacks it into a scratch root and checks it
# as a desktop would: the entry, the metadata, the MIME type, the icons, and that the installed
# program starts and exits cleanly when its window closes.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/markora_*.deb)
dpkg-deb -x "$deb" "$work/root"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libpoppler-qt6 libsqlite3 libzip qt6-qpa-plugins; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

share=$work/root/usr/share
desktop-file-validate "$share/applications/org.markora.Markora.desktop" || fail "desktop entry"
grep -q '^MimeType=application/x-markora-backup;$' "$share/applications/org.markora.Markora.desktop" \
    || fail "desktop entry does not open backups"
grep -q 'pattern="\*.mkbak"' "$share/mime/packages/org.markora.Markora.xml" || fail "MIME glob"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$share/metainfo/org.markora.Markora.metainfo.xml" \
        || fail "metainfo"
fi
png_width() { od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
for size in 16 24 32 48 64 128 256 512; do
    png=$share/icons/hicolor/${size}x${size}/apps/org.markora.Markora.png
    [ -f "$png" ] && [ "$(png_width "$png")" = "$size" ] || fail "icon ${size}"
done
[ -f "$share/icons/hicolor/scalable/apps/org.markora.Markora.svg" ] || fail "scalable icon"

# The installed program finds its library through its run path alone.
mkdir -p "$work/home"
out=$(env -u LD_LIBRARY_PATH HOME="$work/home" XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=offscreen \
    MARKORA_EXIT_AFTER_FIRST_FRAME=1 timeout 60 "$work/root/usr/bin/markora" 2>"$work/stderr") \
    || { cat "$work/stderr"; fail "the installed program did not exit cleanly"; }
grep -q first-frame <<<"$out" || fail "the installed program showed no window"
echo PASS
