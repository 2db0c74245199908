#!/usr/bin/env bash
# Installs the build into a scratch root and runs the desktop's own validators
# on what landed there.
# Usage: validate_install.sh BUILD_DIR ICON_SIZE...
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 BUILD_DIR ICON_SIZE..."; exit 2; }
build_dir=$1
shift
icon_sizes=("$@")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR="$root" cmake --install "$build_dir" --prefix /usr >/dev/null
share="$root/usr/share"

expect() {
    [ -e "$1" ] || { echo "not installed: ${1#"$root"}"; exit 1; }
}
expect "$root/usr/bin/tindalor"
expect "$share/man/man1/tindalor.1.gz"
expect "$share/doc/tindalor/copyright"
expect "$share/doc/tindalor/changelog.gz"
for size in "${icon_sizes[@]}"; do
    icon="$share/icons/hicolor/${size}x${size}/apps/org.olm.Tindalor.png"
    expect "$icon"
    file "$icon" | grep -q "PNG image data, $size x $size" || { echo "wrong size: $(file "$icon")"; exit 1; }
done

desktop-file-validate "$share/applications/org.olm.Tindalor.desktop"
autostart="$root/etc/xdg/autostart/org.olm.Tindalor.desktop"
expect "$autostart"
desktop-file-validate "$autostart"
grep -qx 'Exec=tindalor --at-login' "$autostart" || { echo "autostart entry starts no session copy"; exit 1; }
appstreamcli validate --no-net --explain "$share/metainfo/org.olm.Tindalor.metainfo.xml"
echo "installed files valid"
